#!/usr/bin/env bash
# cmake --install into a temporary prefix under DESTDIR, moved elsewhere afterwards: the program,
# its pane bundle and window module, the manual, the completion and the licence are where they
# belong, and the program finds its bundle from wherever the prefix is.
# usage: install_test.sh BUILD_DIR
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/installed_program.sh"
build=$1

out=$(DESTDIR="$scratch/dest" cmake --install "$build" --prefix /opt/installpane 2>&1) ||
  fail "cmake --install: $out"
mv "$scratch/dest/opt/installpane" "$scratch/moved"
prefix=$scratch/moved
modules=$(cd "$prefix" && ls -d lib*/installpane lib/*/installpane 2>/dev/null | head -1)
[ -n "$modules" ] || fail "no lib/installpane folder"
for file in bin/installpane \
  "$modules/InDesignCC2014.bundle/Contents/Info.plist" \
  "$modules/InDesignCC2014.bundle/Contents/Linux/InDesignCC2014.so" \
  "$modules/InDesignCC2014.bundle/Contents/Resources/en.lproj/Localizable.strings" \
  "$modules/InDesignCC2014.bundle/Contents/Resources/InDesignCC2014.ui" \
  "$modules/window/installpane-gui.so" \
  share/man/man1/installpane.1.gz \
  share/locale/de/LC_MESSAGES/installpane.mo \
  share/bash-completion/completions/installpane \
  share/doc/installpane/LICENSE share/doc/installpane/NOTICE; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/installpane" ] || fail "bin/installpane is not executable"

check_installed_program "installed" "$prefix/bin/installpane"
finish
