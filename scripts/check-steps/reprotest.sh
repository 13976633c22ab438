# shellcheck shell=bash
# Debian's reprotest builds the release twice from a clone of the last commit,
# the second time with every variation it makes without sudo: environment,
# build path, kernel, ASLR, CPU count, time, file order (disorderfs, where FUSE
# can be used), domain and host, home, locales, exec path, time zone and umask.
# The user and group variation needs sudo, which bookworm's sudo refuses to
# reprotest 0.7.23; the check's second release builds as another user instead.
# reprotest judges the four artifacts: its varied build runs under faketime,
# whose library the build record rightly names, so the records differ. The
# control build must also give the first release's artifacts. A date leak
# planted in a clone must then be caught by the time variation alone.

artifacts='dist/*.zip dist/*.tar.gz dist/*.deb'

reprotest_release() {
  local variations=+all,-user_group source=$scratch/reprotest/tarvul2semrod store=$scratch/reprotest/store
  local probe=$scratch/reprotest/fuse
  mkdir -p "$check_logs" "$probe/from" "$probe/to"
  if disorderfs --quiet "$probe/from" "$probe/to" 2>/dev/null && fusermount -u "$probe/to"; then
    echo "== release under reprotest, every variation but user_group"
  else
    variations+=,-fileordering
    echo "== release under reprotest, every variation but user_group and fileordering (FUSE cannot be used here, so disorderfs cannot shuffle the file order)"
  fi
  git clone -q --no-local . "$source"
  (cd "$source" && reprotest --variations="$variations" --store-dir="$store" \
    -c scripts/release . "$artifacts") >"$check_logs/reprotest.log" 2>&1 || {
    tail -n 40 "$check_logs/reprotest.log" >&2
    fail "reprotest finds the release not reproducible, or could not build it (see $check_logs/reprotest.log)"
  }
  local first=$first_release/tarvul2semrod/dist artifact
  for artifact in "$first"/*.zip "$first"/*.tar.gz "$first"/*.deb; do
    cmp -s "$artifact" "$store/control/source-root/dist/${artifact##*/}" ||
      fail "reprotest's control build differs from the first release in ${artifact##*/}"
  done
  echo "reprotest: reproduction successful, with the first release's artifacts"
  time_reaches_the_build
}

# A date read in the release's build (scripts/release-build), planted in a
# clone of its own, must make reprotest's time variation alone find the release
# not reproducible (exit status 1): the proof that faketime reaches the build.
time_reaches_the_build() {
  local leak=$scratch/reprotest/leak status=0
  git clone -q --no-local . "$leak"
  # shellcheck disable=SC2016  # $readme is the release's, expanded there
  local planted='date -u +%F >>"$readme"'
  sed -i "/the readme could not be made\"\$/a $planted" "$leak/scripts/release-build"
  grep -qxF "$planted" "$leak/scripts/release-build" || fail "the date leak could not be planted"
  git -C "$leak" -c user.name=check -c user.email=check@localhost commit -q -am "a date leak"
  echo "== reprotest's time variation on a release with a date leak planted"
  (cd "$leak" && reprotest --variations=-all,+time --store-dir="$scratch/reprotest/leak-store" \
    -c scripts/release . "$artifacts") >"$check_logs/reprotest-leak.log" 2>&1 || status=$?
  case $status in
    1) echo "reprotest: the planted date leak is caught, so the time variation reaches the build" ;;
    0) fail "reprotest misses a planted date leak: its time variation does not reach the build" ;;
    *) tail -n 40 "$check_logs/reprotest-leak.log" >&2
       fail "reprotest could not build the release with the planted leak (status $status, see $check_logs/reprotest-leak.log)" ;;
  esac
}
