#!/usr/bin/env bash
# The target is the profile's alone: outside profiles/, the tests and the benchmarks' and fuzzers'
# data, no file of the tree spells the display name or the identifier of PROFILE, so that a pane
# for another target needs no edit anywhere else.
# usage: named_once_test.sh SOURCE_DIR PROFILE
set -euo pipefail
source_dir=$1
profile=$2
value() { sed -n "s/^set($1 \"\\(.*\\)\").*/\\1/p" "$profile"; }
name=$(value PROFILE_APP_DISPLAY_NAME)
identifier=$(value PROFILE_APP_ID)
[ -n "$name" ] && [ -n "$identifier" ] || { echo "no name or identifier in $profile" >&2; exit 1; }
cd "$source_dir"
# The files of the tree: git's list in a clone, else every file but the build folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  list() { git ls-files -z; }
else
  list() { find . -path ./build -prune -o -path ./.git -prune -o -type f -printf '%P\0'; }
fi
found=$(list | grep -zv -e '^profiles/' -e '^tests/' -e '^bench/' -e '^fuzz/' |
  xargs -0 -r grep -I -l -i -F -e "$name" -e "$identifier" -- 2>/dev/null || true)
if [ -n "$found" ]; then
  echo "these files name the target \"$name\" ($identifier) of $profile:" >&2
  echo "$found" >&2
  exit 1
fi
