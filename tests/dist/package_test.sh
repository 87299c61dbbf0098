#!/usr/bin/env bash
# The .deb and the .tar.gz that CPack makes of the build: the .deb's metadata and contents, and the
# program run from its extracted tree.
# usage: package_test.sh BUILD_DIR
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/installed_program.sh"
build=$1

out=$(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -B "$scratch/packages" 2>&1) ||
  fail "cpack: $out"
deb=$(ls "$scratch"/packages/*.deb 2>/dev/null | head -1)
tgz=$(ls "$scratch"/packages/*.tar.gz 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no .deb made"
[ -n "$tgz" ] || fail "no .tar.gz made"
[ -n "$deb" ] && [ -n "$tgz" ] || finish

info=$(dpkg-deb --info "$deb")
expect_contains ".deb metadata" "$info" "Package: installpane" "Section: admin" \
  "Maintainer: installpane maintainers" "Description: Installer pane"
depends=$(dpkg-deb --field "$deb" Depends)
# The packages of the libraries the program and its modules link, found by dpkg-shlibdeps.
for library in libc6 libstdc++6 libplist libicu libedit2 libqt6widgets6 libqt6uitools6; do
  expect_contains ".deb Depends" "$depends" "$library"
done
[ "$(dpkg-deb --field "$deb" Version)" = "$("$build/installpane" --version | cut -d' ' -f2)" ] ||
  fail "the .deb's version is not the program's"

contents=$(dpkg-deb --contents "$deb")
expect_contains ".deb contents" "$contents" ./usr/bin/installpane \
  /installpane/InDesignCC2014.bundle/Contents/Linux/InDesignCC2014.so \
  /installpane/installpane-gui.so ./usr/share/man/man1/installpane.1 \
  ./usr/share/bash-completion/completions/installpane ./usr/share/doc/installpane/LICENSE
[[ $contents != *"$build"* ]] || fail "the .deb holds paths of the build"

dpkg-deb -x "$deb" "$scratch/root"
check_installed_program ".deb" "$scratch/root/usr/bin/installpane"

mkdir -p "$scratch/tgz"
tar -xzf "$tgz" -C "$scratch/tgz"
program=$(ls "$scratch"/tgz/*/bin/installpane 2>/dev/null | head -1)
[ -n "$program" ] || fail "the .tar.gz holds no bin/installpane"
[ -n "$program" ] && check_installed_program ".tar.gz" "$program"
finish
