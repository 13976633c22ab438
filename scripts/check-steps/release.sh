# shellcheck shell=bash
# Releases: scripts/release run twice from clones of the last commit, in
# different folders on different filesystems, minutes apart (the first run at
# the start of the check, on a tmpfs, by root over a clone another user owns
# when the check runs as root; the second at the end). The second clone
# converts line ends to CR LF, lies in a folder whose name holds blanks and
# other characters, on a filesystem without Unix modes (every file looks
# executable and chmod does nothing, as on a Windows drive), is reached through
# a link and, when the check runs as root, is built by an unprivileged user.
# Both must give the same bytes, with no trace of either folder. reprotest
# varies the rest (reprotest.sh). Then what ships must work: the checksums verify, lintian finds nothing to fix in the .deb, the
# programs are stripped and need no newer C library than they promise, every
# archive and the .deb's copyright carry the notices for what the program
# links, the build record names the commit, and every program converts the
# sample data. The second release runs in an environment set against it, which
# the release must shut out.

# The oldest GNU C Library the Linux program may need: Debian 12, Ubuntu 22.04,
# RHEL 9 and later have it.
glibc_floor=2.34

# Set for the second release: every variable that compilers, CMake, gzip, xz or
# dpkg-deb would take, a wrong time, a CDPATH in which `cd scripts/..` would
# land in this checkout, and a home whose git and Python settings would change
# the bytes (hostile_home).
# shellcheck disable=SC2054  # the commas are the linker's
hostile_environment=(GZIP=--rsyncable DPKG_DEB_COMPRESSOR_TYPE=gzip DPKG_DEB_COMPRESSOR_LEVEL=1
  XZ_OPT=-0 XZ_DEFAULTS=-1e CC=clang CXX=clang++ CFLAGS=-O0 CXXFLAGS="-O0 -DHOSTILE"
  CPPFLAGS=-DHOSTILE LDFLAGS=-Wl,--build-id=none CMAKE_BUILD_TYPE=Debug
  CMAKE_GENERATOR="Unix Makefiles" CMAKE_EXPORT_COMPILE_COMMANDS=ON MAKEFLAGS=-j1
  SOURCE_DATE_EPOCH=1 CDPATH="$PWD")

# hostile_home <folder>: a home folder in which git would export the readme as
# UTF-16 and make every failure stop exit 0, show signatures in its log, and
# Python would deflate every archive at level 1. Its ignore file
# (core.excludesFile) holds the editor folder that release_in plants.
hostile_home() {
  local home=$1 site
  mkdir -p "$home/.config/git"
  printf 'README.txt working-tree-encoding=UTF-16\n*.cpp filter=hostile\n' >"$home/.config/git/attributes"
  printf '.vscode/\n' >"$home/ignore-rules"
  printf '[filter "hostile"]\n\tsmudge = sed s/kExitStopped/kExitComplete/\n\tclean = cat\n[log]\n\tshowSignature = true\n[core]\n\texcludesFile = %s\n' \
    "$home/ignore-rules" >"$home/.gitconfig"
  site=$(HOME=$home /usr/bin/python3 -c 'import site; print(site.getusersitepackages())')
  mkdir -p "$site"
  printf 'import zlib\n_made = zlib.compressobj\nzlib.compressobj = lambda level=-1, *rest, **named: _made(1, *rest, **named)\n' \
    >"$site/usercustomize.py"
  chmod -R a+rX "$home"
}

# release_in <folder> <user> [NAME=value...] [clone options...]: clones the last
# commit into `folder` and runs scripts/release there, as `user` (empty for the
# current one), with the variables given set, under the command `run_under`
# names, its output kept in <folder>.log. The folder is entered by the name
# given, links and all. With `owner` set, the clone belongs to that user, and
# so must everything the release leaves in it. The clone is set up as a
# maintainer's may be: an editor folder that only the user's own ignore rules
# ignore (the caller's environment or home names them), and a core.fsmonitor
# hook, which the release must not run; nor may it rewrite git's index.
release_in() {
  local folder=$1 user=$2 environment=() index
  shift 2
  while [[ $# -gt 0 && $1 == [A-Z]*=* ]]; do
    environment+=("$1")
    shift
  done
  # The scratch folder is private; the way down to the clone must be open to `user`.
  chmod 755 "$scratch"
  (umask 022 && mkdir -p "$(dirname "$folder")" "$scratch/marks")
  chmod 1777 "$scratch/marks"
  git clone -q --no-local "$@" . "$folder"
  mkdir "$folder/.vscode"
  echo '{}' >"$folder/.vscode/settings.json"
  printf '#!/bin/sh\ntouch %s/marks/fsmonitor-ran\nexit 1\n' "$scratch" >"$scratch/fsmonitor-hook"
  chmod 755 "$scratch/fsmonitor-hook"
  git -C "$folder" config core.fsmonitor "$scratch/fsmonitor-hook"
  index=$(sha256sum <"$folder/.git/index")
  [ -z "${owner:-}" ] || chown -R "$owner" "$folder"
  if [ -n "$user" ]; then
    chown -R "$user" "$folder"
    (cd "$folder" && setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
      env HOME="$folder" "${environment[@]}" "${run_under[@]}" scripts/release) 2>&1 | tee "$folder.log" ||
      fail "scripts/release failed as $user in $folder"
  else
    (cd "$folder" && env "${environment[@]}" "${run_under[@]}" scripts/release) 2>&1 | tee "$folder.log" ||
      fail "scripts/release failed in $folder"
  fi
  [ ! -e "$scratch/marks/fsmonitor-ran" ] || fail "scripts/release ran the checkout's core.fsmonitor hook"
  [ "$(sha256sum <"$folder/.git/index")" = "$index" ] || fail "scripts/release rewrote git's index in $folder"
  [ -z "${owner:-}" ] || [ -z "$(find "$folder" ! -user "$owner" -print -quit)" ] ||
    fail "scripts/release left files in $folder that its owner $owner does not own: $(find "$folder" ! -user "$owner" | head -n 3)"
}

# names_every_linked_library <link map> <notices>: fails unless the notices
# name every library and start file the link took from the system, with the
# Debian source package and version it came from. The list comes from the link
# map, never from the notices.
names_every_linked_library() {
  local map=$1 notices=$2 path package source built_from
  local linked text
  linked=$(sed -nE 's/^(\/[^ ]+\.a)\(.*/\1/p; s/^LOAD (\/[^ ]+\.o)$/\1/p' "$map" | sort -u)
  [ -n "$linked" ] || fail "$map names no library"
  text=$(tr -d '\r' <"$notices")
  while read -r path; do
    package=$(dpkg-query -S "$(realpath "$path")" | cut -d: -f1)
    source=$(dpkg-query -W -f='${source:Package}, version ${source:Version}' "$package")
    # Debian's cross compilers build their runtime from GCC's own source.
    built_from=$(dpkg-query -W -f='${Built-Using}' "$package" | grep -oE 'gcc-[0-9]+ \(= [^)]+\)' || true)
    if [[ $source == gcc-mingw-w64,* && -n $built_from ]]; then
      source=$(sed -E 's/ \(= (.*)\)$/, version \1/' <<<"$built_from")
    fi
    grep -qE "^ +Linked in: (.*, )?$(basename "$path" | sed 's/[.+]/\\&/g')(,|$)" <<<"$text" ||
      fail "$notices does not name $(basename "$path"), which the program links"
    grep -qF "Source: Debian source package $source" <<<"$text" ||
      fail "$notices does not name the source of $path ($source)"
  done <<<"$linked"
}

# holds_every_license_text <notices>: fails unless every license text that the
# notices point to in /usr/share/common-licenses follows in the file itself, as
# a Windows user has no such folder.
holds_every_license_text() {
  local notices=$1 path text
  while read -r path; do
    text=$(basename "$(realpath "$path")")
    grep -aq "^License text: $text"$'\r'"\?$" "$notices" ||
      fail "$notices points to $path, but does not hold the text of $text"
  done < <(grep -aoE '/usr/share/common-licenses/[A-Za-z0-9][A-Za-z0-9.+-]*[A-Za-z0-9+]' "$notices" | sort -u)
}

# The first release is built on a tmpfs, the second where the scratch folder
# is: the filesystem must leave no trace in the bytes (folder sizes, order).
release_first() {
  [ "$(stat -f -c %T /dev/shm)" = tmpfs ] || fail "/dev/shm is no tmpfs, which the first release is built on"
  first_release=$(mktemp -d /dev/shm/tarvul2semrod-check.XXXXXXXX)
  local owner= run_under=()
  [ "$(id -u)" -ne 0 ] || owner=nobody
  echo "== release, first build (as $(id -un), in $first_release on tmpfs${owner:+, a clone $owner owns})"
  # The user's ignore rules come in by a condition on the checkout's folder.
  mkdir -p "$scratch/user-config/git"
  printf '[includeIf "gitdir:%s/"]\n\tpath = %s\n' "$first_release" "$scratch/user-config/work.gitconfig" \
    >"$scratch/user-config/git/config"
  printf '[core]\n\texcludesFile = %s\n' "$scratch/user-config/work-ignore" >"$scratch/user-config/work.gitconfig"
  printf '.vscode/\n' >"$scratch/user-config/work-ignore"
  release_in "$first_release/tarvul2semrod" "" XDG_CONFIG_HOME="$scratch/user-config"
}

# Refusals that end a release before it builds, each naming what it refuses,
# in a clone of its own, started from another folder with a relative TMPDIR and
# a user configuration whose empty core.excludesFile means no ignore file.
# Rows: what | how the clone is changed | TMPDIR | a pattern the refusal ends in
# (<where>: the folder the clone lies in). Then one release stopped by a signal.
# building <log> <what>: waits until the release writing to <log> has started its build.
building() {
  local waited=0
  until grep -q '^release: building' "$1"; do
    ((waited++ < 600)) || fail "the release to be $2 did not start its build: $(tail -n 1 "$1")"
    sleep 0.1
  done
}

release_refusals() {
  local where=$scratch/refusals what change tmp ending said
  echo "== release: what each refusal names"
  mkdir -p "$where/user-config/git" "$where/tmp" "$where/a=b"
  git clone -q --no-local . "$where/tarvul2semrod"
  printf '[core]\n\texcludesFile =\n' >"$where/user-config/git/config"
  printf '.vscode/\n' >"$where/user-config/git/ignore"
  while IFS='|' read -r what change tmp ending; do
    (cd "$where/tarvul2semrod" && git clean -q -fdx && git sparse-checkout disable && eval "$change")
    said=$(cd "$where" && TMPDIR=$tmp HOME=$where XDG_CONFIG_HOME=$where/user-config \
      tarvul2semrod/scripts/release 2>&1) && fail "scripts/release went through with $what"
    # shellcheck disable=SC2053  # the ending is a pattern
    [[ $said == *${ending//<where>/"$where"} ]] || fail "scripts/release, with $what, said: $said"
  done <<'ROWS'
untracked files named as they are|touch x,y.txt été.txt ,,,.txt d|tmp|a release is built from a commit alone: ,,,.txt, d, x,y.txt, and 1 more
an editor folder that the empty core.excludesFile leaves|mkdir .vscode && touch .vscode/settings.json|tmp|a release is built from a commit alone: .vscode/
a sparse checkout|git sparse-checkout set scripts|tmp|skip-worktree, so git status cannot see their changes: .ci/run, bench/bench.py, cmake/*, and [0-9]* more
a TMPDIR with a character the build cannot take|:|a=b|holds "=", which the build cannot take; set TMPDIR to a folder whose path holds only letters, digits, characters beyond ASCII and / . _ + @ , -
a TMPDIR inside the checkout|mkdir -p build/release|tarvul2semrod/build/release|lies inside the checkout <where>/tarvul2semrod, which the release builds from and must find clean; set TMPDIR to a folder outside it
ROWS
  # SIGTERM to the release alone, as sudo relays it, once the build has started:
  # nothing of the build may go on, and nothing of a release may be left.
  (cd "$where/tarvul2semrod" && git clean -q -fdx && TMPDIR=$where/tmp exec scripts/release) >"$where/stopped.log" 2>&1 &
  local release=$!
  building "$where/stopped.log" stopped
  kill -TERM "$release"
  wait "$release" && fail "scripts/release went on after SIGTERM"
  [ "$(tail -n 1 "$where/stopped.log")" = "release: stopped by SIGTERM before it was complete; no release was made" ] ||
    fail "scripts/release, stopped by SIGTERM, said: $(tail -n 3 "$where/stopped.log")"
  ! pgrep -f "$where/tarvul2semrod/scripts/release-build" >/dev/null || fail "the build went on after its release was stopped"
  [ -z "$(ls -A "$where/tmp")" ] || fail "the stopped release left in its TMPDIR: $(ls -A "$where/tmp")"
  [ ! -e "$where/tarvul2semrod/dist" ] || fail "the stopped release left a dist/"
  # A second release while one builds refuses, naming it; SIGKILL to the first
  # one's process group (a cancelled CI job) ends its whole build within seconds.
  (cd "$where/tarvul2semrod" && TMPDIR=$where/tmp exec setsid scripts/release) >"$where/killed.log" 2>&1 &
  local killed=$! second=0 waited=0
  building "$where/killed.log" killed
  said=$(cd "$where/tarvul2semrod" && TMPDIR=$where/tmp scripts/release 2>&1) || second=$?
  kill -KILL -- "-$killed"
  wait "$killed" 2>/dev/null || true  # bash's notice of the kill is no news here
  ((second != 0)) || fail "a second release in one checkout went through while the first was building"
  [[ $said == "release: another release is running in $where/tarvul2semrod (process $killed: bash scripts/release;"* ]] ||
    fail "a second release in one checkout said: $said"
  while pgrep -f "$where/tarvul2semrod/scripts/release-(build|session)" >/dev/null; do
    ((waited++ < 100)) || fail "the build of a release killed by SIGKILL still runs after 10 s"
    sleep 0.1
  done
  echo "a second release refused while one built; SIGKILL ended the first one's build in $((waited / 10)) s"
}

# release_from_record: a root made of only the packages the first release's
# build record names (their files as installed here, hard-linked; their part of
# dpkg's database and their alternatives; /proc and a few devices, mounted in
# a mount namespace of its own), in which a clone of the commit is released
# again. It must give the same SHA256SUMS: the record alone rebuilds the release.
release_from_record() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "== release from its build record: skipped, since only root can make the root folder"
    skipped=$((skipped + 1))
    return
  fi
  local root=$scratch/record-root dist=$first_release/tarvul2semrod/dist packages
  echo "== release from its build record, in a root of only the packages it names"
  mapfile -t packages < <(sed -n 's/^  \([^ ]*\) [^ ]* (\([a-z0-9]*\))$/\1:\2/p' "$dist"/*-buildinfo.txt)
  ((${#packages[@]} > 0)) || fail "the first release's build record names no package"
  dpkg-query -L "${packages[@]}" | python3 -I -S -c '
import errno, os, shutil, sys
root = sys.argv[1]
for name in ("bin", "sbin", "lib", "lib32", "lib64", "libx32"):  # a merged /usr
    if os.path.islink("/" + name):
        os.makedirs(f"{root}/usr/{name}", exist_ok=True)
        os.symlink(os.readlink("/" + name), f"{root}/{name}")
for path in (line.rstrip("\n") for line in sys.stdin if line.startswith("/")):
    target = root + path
    if os.path.isdir(path) and not os.path.islink(path):
        os.makedirs(target, exist_ok=True)
    elif os.path.lexists(path) and not os.path.lexists(target):
        os.makedirs(os.path.dirname(target), exist_ok=True)
        try:
            os.link(path, target, follow_symlinks=False)
        except OSError as error:  # a scratch folder on another filesystem
            if error.errno != errno.EXDEV:
                raise
            shutil.copy2(path, target, follow_symlinks=False)
for folder, _, names in os.walk("/usr"):  # the links update-alternatives made, where they lead into the root
    for name in names:
        link = os.path.join(folder, name)
        chosen = os.readlink(link) if os.path.islink(link) else ""
        if chosen.startswith("/etc/alternatives/") and os.path.exists(root + os.path.realpath(link)):
            os.makedirs(root + "/etc/alternatives", exist_ok=True)
            if not os.path.lexists(root + chosen):
                os.symlink(os.readlink(chosen), root + chosen)
            if not os.path.lexists(root + link):
                os.symlink(chosen, root + link)
' "$root" || fail "the root of the build record's packages could not be made in $root"
  mkdir -p "$root/var/lib/dpkg/info" "$root/proc" "$root/dev" "$root/tmp" "$root/build"
  chmod 1777 "$root/tmp"
  # The database's layout (multiarch names) and architectures, then each package's files and status.
  cp /var/lib/dpkg/info/format "$root/var/lib/dpkg/info/"
  [ ! -e /var/lib/dpkg/arch ] || cp /var/lib/dpkg/arch "$root/var/lib/dpkg/"
  local files
  for package in "${packages[@]}"; do
    # dpkg names them with the architecture or without it.
    mapfile -t files < <(compgen -G "/var/lib/dpkg/info/$package.*" || compgen -G "/var/lib/dpkg/info/${package%:*}.*")
    ((${#files[@]} > 0)) || fail "dpkg's database holds nothing of $package"
    cp "${files[@]}" "$root/var/lib/dpkg/info/"
  done
  awk -v names="${packages[*]}" 'BEGIN { RS = ""; ORS = "\n\n"; split(names, list, " "); for (i in list) wanted[list[i]] = 1 }
    { match($0, /(^|\n)Package: [^\n]+/); name = substr($0, RSTART, RLENGTH); sub(/^\n?Package: /, "", name)
      match($0, /\nArchitecture: [^\n]+/); arch = substr($0, RSTART + 15, RLENGTH - 15)
      if ((name ":" arch) in wanted) print }' /var/lib/dpkg/status >"$root/var/lib/dpkg/status"
  for device in null zero random urandom; do touch "$root/dev/$device"; done
  ln -s /proc/self/fd "$root/dev/fd"
  git clone -q --no-local . "$root/build/tarvul2semrod"
  # shellcheck disable=SC2016  # expanded by the inner bash
  unshare --mount --propagation private bash -c '
    mount -t proc proc "$1/proc" && for device in null zero random urandom; do mount --bind "/dev/$device" "$1/dev/$device"; done &&
    exec chroot "$1" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin TMPDIR=/tmp bash -c "cd /build/tarvul2semrod && scripts/release"' \
    - "$root" 2>&1 | tee "$scratch/record-root.log" ||
    fail "the release failed in a root of only the packages its build record names ($root; the record: $dist/$(cd "$dist" && ls -- *-buildinfo.txt))"
  cmp -s "$dist/SHA256SUMS" "$root/build/tarvul2semrod/dist/SHA256SUMS" || {
    diff "$dist"/*-buildinfo.txt "$root/build/tarvul2semrod/dist"/*-buildinfo.txt >&2 || true
    fail "the release in a root of only the packages its build record names made other bytes (the records' differences above)"
  }
  echo "the release in a root of only the packages its build record names gave the same SHA256SUMS"
}

# Names each artifact that differs and the members in which it differs. The
# second release runs under faketime, which its build record rightly names;
# the records must be the same but for that line, and SHA256SUMS but for theirs.
compare_releases() {
  local first=$1 second=$2 differing=0
  local but_faketime='/^  libfaketime |-buildinfo\.txt$/d'
  for artifact in "$first"/*; do
    local name=${artifact##*/}
    case $name in
      SHA256SUMS | *-buildinfo.txt)
        cmp -s <(sed -E "$but_faketime" "$artifact") <(sed -E "$but_faketime" "$second/$name") && continue ;;
      *) cmp -s "$artifact" "$second/$name" && continue ;;
    esac
    differing=$((differing + 1))
    echo "$name differs between the two builds:" >&2
    if [ "$name" != SHA256SUMS ] && [ -f "$second/$name" ]; then
      diff <(scripts/normalised-archive --list "$artifact") <(scripts/normalised-archive --list "$second/$name") |
        head -n 20 >&2 || true
    fi
  done
  [ "$(ls "$first")" = "$(ls "$second")" ] || fail "the two builds made different files: $(ls "$first") / $(ls "$second")"
  [ "$differing" -eq 0 ] || fail "$differing release artifact(s) differ between the two builds"
}

release_second() {
  local user=
  [ "$(id -u)" -ne 0 ] || user=nobody
  local real="$scratch/release-2/a folder, with blanks & 'quotes' = ü" link=$scratch/release-2/link
  mkdir -p "$real"
  ln -s "$real" "$link"
  hostile_home "$scratch/hostile-home"
  local filesystem
  filesystem=$(stat -f -c %T "$real")
  [ "$filesystem" != tmpfs ] || fail "the scratch folder is on a tmpfs too; set TMPDIR to a folder on a disk"
  # A filesystem without Unix modes over the scratch disk. bindfs needs FUSE,
  # which root always has; a user without access to /dev/fuse goes without.
  local beneath=$scratch/release-2/beneath shared=()
  mkdir -p "$beneath"
  [ -z "$user" ] || shared=(-o allow_other)
  if bindfs "${shared[@]}" --perms=a+x,go-w --chmod-ignore "$beneath" "$real" 2>/dev/null; then
    bindfs_mount=$real
    filesystem="bindfs without Unix modes over $filesystem"
  else
    [ "$(id -u)" -ne 0 ] || fail "bindfs cannot mount here, so no release from a checkout without Unix modes"
    echo "FUSE cannot be used here, so the second release is made on $filesystem itself, with its Unix modes"
  fi
  # A group's shared temporary folder (setgid), its name in letters beyond
  # ASCII, one with a combining mark, Hindi with its vowel signs.
  local tmp=$scratch/release-2/tmp-$'e\xcc\x81'-अस्थायी
  mkdir -p "$tmp"
  chmod 2777 "$tmp"
  # A sandbox that refuses strace its seccomp filter.
  local run_under=("$scratch/no-seccomp")
  cc -o "$scratch/no-seccomp" scripts/check-steps/no-seccomp.c
  echo "== release, second build (as ${user:-$(id -un)}, CR LF clone, hostile environment and home, faketime a day behind, setgid TMPDIR $tmp, no seccomp filters for strace, in $link -> $real, on $filesystem, $((SECONDS - started)) s after the check started)"
  release_in "$link/tarvul2semrod" "$user" "${hostile_environment[@]}" HOME="$scratch/hostile-home" TMPDIR="$tmp" \
    LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 FAKETIME=-1d -c core.autocrlf=true
  [ -z "$(ls -A "$tmp")" ] || fail "the second release left files in its TMPDIR $tmp: $(ls -A "$tmp")"
  grep -q "^release: strace may not filter by seccomp here" "$link/tarvul2semrod.log" ||
    fail "the second release did not say that strace could not filter by seccomp"
  [ -z "$bindfs_mount" ] || [ -x "$link/tarvul2semrod/README.md" ] ||
    fail "bindfs does not show every file of the second checkout executable"
  local first=$first_release/tarvul2semrod second=$link/tarvul2semrod dist=$first_release/tarvul2semrod/dist
  compare_releases "$dist" "$second/dist"
  scripts/compare-release "$dist" "$second/dist" >/dev/null || fail "scripts/compare-release tells the two builds apart"
  echo "the two builds are byte for byte the same:"
  cat "$dist/SHA256SUMS"
  (cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not verify"
  local buildinfo=$dist/tarvul2semrod-$version-buildinfo.txt
  grep -qF "  $(basename "$buildinfo")" "$dist/SHA256SUMS" || fail "SHA256SUMS does not list the build record"
  grep -qx "commit: $(git rev-parse HEAD)" "$buildinfo" || fail "the build record does not name the commit"
  # What is known to take part, by way of the programs, their libraries and the
  # copied license texts; and what is known to take no part.
  local interpreter package
  interpreter=$(dpkg-query -S "$(realpath /usr/bin/python3)" | cut -d: -f1)
  for package in libc6-dev git tar liblzma5 base-files "$interpreter"; do
    grep -qE "^  $package [^ ]+ \([a-z0-9]+\)$" "$buildinfo" || fail "the build record does not name $package"
  done
  ! grep -qE '^  (xz-utils|python3) ' "$buildinfo" || fail "the build record names a package that plays no part"
  grep -qE '^  libfaketime ' "$second/dist/${buildinfo##*/}" ||
    fail "the second build record does not name libfaketime, so faketime did not reach the build"
  local checkouts=("$first" "$(cd -P "$first" && pwd)" "$second" "$real/tarvul2semrod")

  echo "== release: lintian on the .deb, pedantic and informational tags included"
  lintian -I --pedantic --fail-on error,warning,info,pedantic "$dist/tarvul2semrod_${version}_amd64.deb" ||
    fail "lintian finds something to report in the .deb"

  echo "== release: what ships is stripped and converts the sample data"
  shipped=$scratch/shipped
  mkdir -p "$shipped"
  tar -xzf "$dist/tarvul2semrod-$version-linux-x86_64.tar.gz" -C "$shipped"
  dpkg -x "$dist/tarvul2semrod_${version}_amd64.deb" "$shipped/deb"
  for label in x86 x64; do
    python3 -m zipfile -e "$dist/tarvul2semrod-$version-windows-$label.zip" "$shipped"
    local folder=$shipped/tarvul2semrod-$version-windows-$label contents
    contents=$(cd "$folder" && ls)
    [ "$contents" = $'NOTICES.txt\nREADME.txt\ntarvul2semrod.exe' ] || fail "the $label zip holds: $contents"
    for text in README.txt NOTICES.txt; do
      ! grep -q $'[^\r]$' "$folder/$text" || fail "the $label zip's $text has lines without CR LF"
    done
    # Notepad on Windows 7 takes a file without a byte-order mark for ANSI.
    ! LC_ALL=C grep -q '[^[:print:][:space:]]' "$folder/README.txt" ||
      fail "the $label zip's README.txt holds characters beyond ASCII"
    [ "$(head -c 3 "$folder/NOTICES.txt")" = $'\xef\xbb\xbf' ] ||
      fail "the $label zip's NOTICES.txt lacks the byte-order mark that marks it UTF-8"
  done
  local linux=$shipped/tarvul2semrod-$version-linux-x86_64
  [ "$(cd "$linux" && ls)" = $'NOTICES.txt\nREADME.txt\ntarvul2semrod\ntarvul2semrod.1' ] ||
    fail "the tarball holds: $(ls "$linux")"
  names_every_linked_library "$second/build/release/linux/tarvul2semrod.map" "$linux/NOTICES.txt"
  names_every_linked_library "$second/build/release/linux/tarvul2semrod.map" \
    "$shipped/deb/usr/share/doc/tarvul2semrod/copyright"
  names_every_linked_library "$second/build/release/win32/tarvul2semrod.map" \
    "$shipped/tarvul2semrod-$version-windows-x86/NOTICES.txt"
  names_every_linked_library "$second/build/release/win64/tarvul2semrod.map" \
    "$shipped/tarvul2semrod-$version-windows-x64/NOTICES.txt"
  for notices in "$linux/NOTICES.txt" "$shipped"/tarvul2semrod-"$version"-windows-*/NOTICES.txt; do
    holds_every_license_text "$notices"
  done
  # Neither checkout's path, by either name, nor the folder the release was
  # built in, in anything shipped or in the unstripped programs kept for debugging.
  local traces
  traces=$(grep -rlaF -e "${checkouts[0]}" -e "${checkouts[1]}" -e "${checkouts[2]}" -e "${checkouts[3]}" \
    -e "/tarvul2semrod-release." "$shipped" "$first/build/release"/{linux,win32,win64}/tarvul2semrod* \
    "$second/build/release"/{linux,win32,win64}/tarvul2semrod* --exclude='*.map' || true)
  [ -z "$traces" ] || fail "a builder's path is in: $traces"
  echo "no builder's path in what ships or in the unstripped programs; every archive names what it links"
  for program in "$linux/tarvul2semrod" "$shipped/deb/usr/bin/tarvul2semrod"; do
    ! readelf -SW "$program" | grep -qE '\.(symtab|debug_)' || fail "$program is not stripped"
    local newest
    newest=$(readelf -W --dyn-syms "$program" | grep -oE '@GLIBC_[0-9.]+' | cut -d_ -f2 | sort -V | tail -n 1)
    [ -n "$newest" ] || fail "$program needs no versioned C library symbol: is it linked as it should be?"
    [ "$(printf '%s\n' "$newest" "$glibc_floor" | sort -V | tail -n 1)" = "$glibc_floor" ] ||
      fail "$program needs GLIBC_$newest, newer than the GLIBC_$glibc_floor it promises"
    echo "$program: needs GLIBC_$newest at most"
  done
  for exe in "$shipped"/tarvul2semrod-*-windows-*/tarvul2semrod.exe; do
    ! x86_64-w64-mingw32-objdump -h "$exe" | grep -qE '\.debug_' || fail "$exe is not stripped"
  done
  converts_samples "tarball's tarvul2semrod" "$linux/tarvul2semrod"
  converts_samples ".deb's tarvul2semrod" "$shipped/deb/usr/bin/tarvul2semrod"
  WINEPREFIX=$PWD/build/wine-prefix converts_samples "x64 zip's tarvul2semrod.exe under wine64" \
    "$wine_dir/wine64" "$shipped/tarvul2semrod-$version-windows-x64/tarvul2semrod.exe"
  WINEPREFIX=$PWD/build/wine32/prefix converts_samples "x86 zip's tarvul2semrod.exe under 32-bit Wine on qemu-i386" \
    "$PWD/build/wine32/root/usr/lib/wine/wine" "$shipped/tarvul2semrod-$version-windows-x86/tarvul2semrod.exe"
}
