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
# subcommands PROGRAM: the subcommands installpane --help lists, one per line.
subcommands() {
  LANGUAGE= LC_ALL=C "$1" --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z-]*\) .*/\1/p'
}
# usage_of PROGRAM NAME: the usage line of NAME's help, its continuation lines joined to it.
usage_of() {
  LANGUAGE= LC_ALL=C "$1" help "$2" | awk 'NR == 1 || /^ +\[/ { sub(/^ +/, " "); printf "%s", $0; next } { exit }'
}
# usage_options PROGRAM NAME: the options of NAME's usage line, one per line, with "--" where
# operands follow it.
usage_options() {
  usage_of "$1" "$2" | grep -o '\[--[a-z-]*' | sed 's/^\[//' | sort -u
}
