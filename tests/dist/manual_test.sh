#!/usr/bin/env bash
# installpane(1) renders without a warning, names every subcommand that installpane --help lists with
# the options of its usage line, and the README's table of subcommands shows each usage line.
# usage: manual_test.sh INSTALLPANE MANUAL README
source "$(dirname "$0")/common.sh"
program=$1 manual=$2 readme=$3

if command -v mandoc >/dev/null; then
  lint=$(mandoc -Tlint -Wstyle "$manual" 2>&1) || fail "mandoc -Tlint: $lint"
  [ -z "$lint" ] || fail "mandoc -Tlint: $lint"
else
  lint=$(MANWIDTH=80 man --warnings -l "$manual" 2>&1 >/dev/null)
  [ -z "$lint" ] || fail "man -l: $lint"
fi

names=$(subcommands "$program") || fail "installpane --help failed"
[ -n "$names" ] || fail "no subcommands found in installpane --help"
for name in $names; do
  entry=$(grep "^\.It Cm $name\( \|$\)" "$manual")
  [ -n "$entry" ] || fail "the manual has no entry for $name"
  # "Fl \-" alone is the "--" that ends the options.
  in_manual=$(grep -o 'Fl \\-[a-z-]*' <<<"$entry" | sed 's/^Fl \\/-/' | sort -u)
  in_usage=$(usage_options "$program" "$name")
  [ "$in_manual" = "$in_usage" ] ||
    fail "the manual's $name takes [$(echo $in_manual)], its usage line [$(echo $in_usage)]"
  usage=$(usage_of "$program" "$name")
  shown=${usage#usage: }
  grep -qF "| \`${shown//|/\\|}\` |" "$readme" ||
    fail "the README's table of subcommands lacks \`$shown\`"
done
for status in 0 1 2 3 130 141; do
  grep -q "^\.It $status$" "$manual" || fail "the manual's exit statuses lack $status"
done
finish
