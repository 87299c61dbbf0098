# Shared by the tests of what installs: a scratch folder removed at exit, and failures counted so
# that every check runs and the test fails at the end.
set -u
scratch=$(mktemp -d "${TMPDIR:-/tmp}/installpane-dist-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# expect_contains WHAT TEXT NEEDLE...
expect_contains() {
  local what=$1 text=$2
  shift 2
  local needle
  for needle in "$@"; do
    [[ $text == *"$needle"* ]] || fail "$what lacks \"$needle\""
  done
}
finish() {
  [ "$failures" -eq 0 ] || exit 1
  echo "all checks passed"
}
