# shellcheck shell=bash
# Debian's reprotest builds the release twice from a clone of the last commit,
# the second time with every variation it makes without sudo: environment,
# build path, kernel, ASLR, CPU count, time, file order (disorderfs, where FUSE
# can be used), domain and host, home, locales, exec path, time zone and umask.
# The user and group variation needs sudo, which bookworm's sudo refuses to
# reprotest 0.7.23; the check's second release builds as another user instead.
# The control build must also give the first release's bytes.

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
    -c scripts/release . 'dist/*') >"$check_logs/reprotest.log" 2>&1 || {
    tail -n 40 "$check_logs/reprotest.log" >&2
    fail "reprotest finds the release not reproducible, or could not build it (see $check_logs/reprotest.log)"
  }
  cmp -s "$store/control/source-root/dist/SHA256SUMS" "$first_release/tarvul2semrod/dist/SHA256SUMS" ||
    fail "reprotest's control build differs from the first release"
  echo "reprotest: reproduction successful, with the first release's bytes"
}
