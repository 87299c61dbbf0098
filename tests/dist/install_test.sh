#!/usr/bin/env bash
# cmake --install into a temporary prefix under DESTDIR, moved elsewhere afterwards: the program,
# its pane bundle and window module, the manual, the completion and the licence are where they
# belong, and the program finds its bundle from wherever the prefix is.
# usage: install_test.sh BUILD_DIR PANE_CLASS DISPLAY_NAME (the profile's) [OTHER_PANE_CLASS...]
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/installed_program.sh"
build=$1 pane_class=$2 display_name=$3
other_panes=("${@:4}")

out=$(DESTDIR="$scratch/dest" cmake --install "$build" --prefix /opt/installpane 2>&1) ||
  fail "cmake --install: $out"
mv "$scratch/dest/opt/installpane" "$scratch/moved"
prefix=$scratch/moved
modules=$(cd "$prefix" && ls -d lib*/installpane lib/*/installpane 2>/dev/null | head -1)
[ -n "$modules" ] || fail "no lib/installpane folder"
for file in bin/installpane \
  "$modules/$pane_class.bundle/Contents/Info.plist" \
  "$modules/$pane_class.bundle/Contents/Linux/$pane_class.so" \
  "$modules/$pane_class.bundle/Contents/Resources/en.lproj/Localizable.strings" \
  "$modules/$pane_class.bundle/Contents/Resources/$pane_class.ui" \
  "$modules/window/installpane-gui.so" \
  share/man/man1/installpane.1.gz \
  share/locale/de/LC_MESSAGES/installpane.mo \
  share/bash-completion/completions/installpane \
  share/doc/installpane/LICENSE share/doc/installpane/NOTICE; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
for other in "${other_panes[@]}"; do
  for file in "$other.bundle/Contents/Info.plist" "$other.bundle/Contents/Linux/$other.so" \
    "$other.bundle/Contents/Resources/en.lproj/Localizable.strings" \
    "$other.bundle/Contents/Resources/$other.ui"; do
    [ -f "$prefix/$modules/$file" ] || fail "$modules/$file is not installed beside $pane_class"
  done
done
[ -x "$prefix/bin/installpane" ] || fail "bin/installpane is not executable"

check_installed_program "installed" "$prefix/bin/installpane"
finish
