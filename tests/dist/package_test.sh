#!/usr/bin/env bash
# The packages that CPack makes of the build: installpane (the program, the terminal and the
# automation interface, no Qt) and installpane-gui (the window), their metadata and contents as
# Debian packs them, each run from its extracted tree; and the .tar.gz of both.
# usage: package_test.sh BUILD_DIR MANUAL PANE_CLASS DISPLAY_NAME (the profile's)
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/installed_program.sh"
build=$1 manual=$2 pane_class=$3 display_name=$4

out=$(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -B "$scratch/packages" 2>&1) ||
  fail "cpack: $out"
deb=$(ls "$scratch"/packages/installpane_*.deb 2>/dev/null | head -1)
gui=$(ls "$scratch"/packages/installpane-gui_*.deb 2>/dev/null | head -1)
tgz=$(ls "$scratch"/packages/*.tar.gz 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no installpane .deb made"
[ -n "$gui" ] || fail "no installpane-gui .deb made"
[ -n "$tgz" ] || fail "no .tar.gz made"
[ -n "$deb" ] && [ -n "$gui" ] && [ -n "$tgz" ] || finish
version=$("$build/installpane" --version | cut -d' ' -f2)

for package in "$deb" "$gui"; do
  name=$(dpkg-deb --field "$package" Package)
  info=$(dpkg-deb --info "$package")
  expect_contains "$name metadata" "$info" "Section: admin" "Maintainer: installpane maintainers" \
    "Description: Installer pane"
  [ "$(dpkg-deb --field "$package" Version)" = "$version" ] ||
    fail "$name's version is not the program's"
  # No public library, so nothing for ldconfig and no maintainer scripts at all.
  control=$(dpkg-deb --ctrl-tarfile "$package" | tar -t | sed 's|^\./||' | grep -v '^$' | sort)
  [ "$control" = "$(printf 'control\nmd5sums')" ] ||
    fail "$name has control files beyond control and md5sums: $(tr '\n' ' ' <<<"$control")"
  [[ $(dpkg-deb --contents "$package") != *"$build"* ]] || fail "$name holds paths of the build"
done
[ "$(dpkg-deb --field "$deb" Package)" = installpane ] || fail "the program's package is not installpane"

# The packages of the libraries each links, found by dpkg-shlibdeps: Qt only for the window.
depends=$(dpkg-deb --field "$deb" Depends)
for library in libc6 libstdc++6 libplist libicu libedit2; do
  expect_contains "installpane Depends" "$depends" "$library"
done
[[ $depends != *libqt6* ]] || fail "installpane depends on Qt: $depends"
gui_depends=$(dpkg-deb --field "$gui" Depends)
expect_contains "installpane-gui Depends" "$gui_depends" "installpane (= $version)" \
  libqt6widgets6 libqt6uitools6

contents=$(dpkg-deb --contents "$deb")
expect_contains "installpane contents" "$contents" ./usr/bin/installpane \
  "/installpane/$pane_class.bundle/Contents/Linux/$pane_class.so" \
  ./usr/share/man/man1/installpane.1.gz ./usr/share/locale/de/LC_MESSAGES/installpane.mo \
  ./usr/share/bash-completion/completions/installpane ./usr/share/doc/installpane/LICENSE
[[ $contents != *installpane-gui.so* ]] || fail "installpane holds the window"
gui_files=$(dpkg-deb --contents "$gui" | awk '$1 !~ /^d/ {print $6}')
[ "$gui_files" = ./usr/lib/installpane/window/installpane-gui.so ] ||
  fail "installpane-gui holds [$(tr '\n' ' ' <<<"$gui_files")], not the window alone"

# Only the program's package, as on a machine without Qt: the terminal and the automation run,
# and the window says in one line that it is not there.
dpkg-deb -x "$deb" "$scratch/root"
check_installed_program "installpane .deb" "$scratch/root/usr/bin/installpane"
out=$("$scratch/root/usr/bin/installpane" run --ui gui --bundle /nowhere 2>&1)
[ $? -eq 2 ] && [[ $out == "installpane run: cannot load the desktop window: "* ]] ||
  fail "installpane alone, --ui gui: $out"
# The manual as Debian ships it: gzip -9 with no name or time in its header, the manual itself.
gz="$scratch/root/usr/share/man/man1/installpane.1.gz"
header=$(od -An -tx1 -N10 "$gz" | tr -d ' \n')
[ "${header:0:6}" = 1f8b08 ] || fail "the manual is not gzip: $header"
[ $((0x${header:6:2} & 0x08)) -eq 0 ] || fail "the manual's gzip header holds a file name"
[ "${header:8:8}" = 00000000 ] || fail "the manual's gzip header holds a time: ${header:8:8}"
[ "${header:16:2}" = 02 ] || fail "the manual is not compressed at -9"
cmp -s <(gzip -dc "$gz") "$manual" || fail "the packaged manual is not $manual"

# With the window's package the window loads: what stops it now is the missing bundle.
dpkg-deb -x "$gui" "$scratch/root"
out=$(QT_QPA_PLATFORM=offscreen "$scratch/root/usr/bin/installpane" run --ui gui --bundle /nowhere 2>&1)
[ $? -eq 2 ] && [[ $out == 'installpane run: pane bundle "/nowhere": '* ]] ||
  fail "installpane with installpane-gui, --ui gui: $out"

mkdir -p "$scratch/tgz"
tar -xzf "$tgz" -C "$scratch/tgz"
program=$(ls "$scratch"/tgz/*/bin/installpane 2>/dev/null | head -1)
[ -n "$program" ] || fail "the .tar.gz holds no bin/installpane"
[ -n "$program" ] && check_installed_program ".tar.gz" "$program"
[ -n "$(ls "$scratch"/tgz/*/lib/installpane/window/installpane-gui.so 2>/dev/null)" ] ||
  fail "the .tar.gz holds no window"
finish
