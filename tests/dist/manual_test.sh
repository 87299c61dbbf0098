#!/usr/bin/env bash
# installpane(1) renders without a warning and names every subcommand that installpane --help lists.
# usage: manual_test.sh INSTALLPANE MANUAL
source "$(dirname "$0")/common.sh"
program=$1 manual=$2

if command -v mandoc >/dev/null; then
  lint=$(mandoc -Tlint -Wstyle "$manual" 2>&1) || fail "mandoc -Tlint: $lint"
  [ -z "$lint" ] || fail "mandoc -Tlint: $lint"
else
  lint=$(MANWIDTH=80 man --warnings -l "$manual" 2>&1 >/dev/null)
  [ -z "$lint" ] || fail "man -l: $lint"
fi

help=$("$program" --help) || fail "installpane --help failed"
subcommands=$(sed -n '/^Subcommands:/,/^$/s/^  \([a-z-]*\) .*/\1/p' <<<"$help")
[ -n "$subcommands" ] || fail "no subcommands found in installpane --help"
for name in $subcommands; do
  grep -q "^\.It Cm $name\( \|$\)" "$manual" || fail "the manual has no entry for $name"
done
for status in 0 1 2 3 130 141; do
  grep -q "^\.It $status$" "$manual" || fail "the manual's exit statuses lack $status"
done
finish
