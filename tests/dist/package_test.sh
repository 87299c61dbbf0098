#!/usr/bin/env bash
# The packages that CPack makes of the build: installpane (the program, the terminal and the
# automation interface, no Qt) and installpane-gui (the window), their metadata and contents as
# Debian packs them, each run from its extracted tree; and the .tar.gz of both.
# usage: package_test.sh BUILD_DIR MANUAL PANE_CLASS DISPLAY_NAME (the profile's)
#   [OTHER_PANE_CLASS...]
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/installed_program.sh"
build=$1 manual=$2 pane_class=$3 display_name=$4
other_panes=("${@:5}")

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

synopses=()
for package in "$deb" "$gui"; do
  name=$(dpkg-deb --field "$package" Package)
  info=$(dpkg -I "$package")
  expect_contains "$name metadata" "$info" "Section: admin" "Description: Installer pane"
  # The project has no address, so no Maintainer field at all, rather than a made-up one; dpkg-deb
  # warns of its absence when it reads the fields one by one.
  [[ $info != *Maintainer:* ]] || fail "$name has a maintainer: $(grep Maintainer: <<<"$info")"
  # Debian's description: a synopsis under 80 columns, then an extended description in lines that
  # fit a terminal too.
  description=$(dpkg-deb --field "$package" Description 2>/dev/null)
  synopsis=$(head -n 1 <<<"$description")
  synopses+=("$synopsis")
  [ "${#synopsis}" -lt 80 ] || fail "$name's synopsis has ${#synopsis} characters: $synopsis"
  [ "$(sed -n '2,$p' <<<"$description" | grep -c '[^ .]')" -ge 2 ] ||
    fail "$name has no extended description: $description"
  while IFS= read -r line; do
    [ "${#line}" -le 80 ] || fail "$name's description has a line of ${#line} columns: $line"
  done < <(sed -n '2,$p' <<<"$description")
  [ "$(dpkg-deb --field "$package" Version)" = "$version" ] ||
    fail "$name's version is not the program's"
  # No public library, so nothing for ldconfig and no maintainer scripts at all.
  control=$(dpkg-deb --ctrl-tarfile "$package" | tar -t | sed 's|^\./||' | grep -v '^$' | sort)
  [ "$control" = "$(printf 'control\nmd5sums')" ] ||
    fail "$name has control files beyond control and md5sums: $(tr '\n' ' ' <<<"$control")"
  [[ $(dpkg-deb --contents "$package") != *"$build"* ]] || fail "$name holds paths of the build"
done
[ "$(dpkg-deb --field "$deb" Package)" = installpane ] || fail "the program's package is not installpane"
[ "${synopses[0]}" != "${synopses[1]}" ] || fail "both packages have the synopsis ${synopses[0]}"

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
# The other panes come in the same package: they are built with the program they plug into.
for other in "${other_panes[@]}"; do
  expect_contains "installpane contents" "$contents" \
    "/installpane/$other.bundle/Contents/Linux/$other.so" \
    "/installpane/$other.bundle/Contents/Info.plist"
done
[[ $contents != *installpane-gui.so* ]] || fail "installpane holds the window"
gui_files=$(dpkg-deb --contents "$gui" | awk '$1 !~ /^d/ {print $6}')
[ "$gui_files" = ./usr/lib/installpane/window/installpane-gui.so ] ||
  fail "installpane-gui holds [$(tr '\n' ' ' <<<"$gui_files")], not the window alone"

# dpkg unpacks both into a root of their own, its database there too (the dependencies are not
# there, and unpacking does not ask for them). Of their control files it says only, once for each,
# that the Maintainer field is missing.
mkdir -p "$scratch/dpkg/root" "$scratch/dpkg/admin/updates" "$scratch/dpkg/admin/info"
touch "$scratch/dpkg/admin/status" "$scratch/dpkg/admin/available"
# Its log too would be the system's.
out=$(dpkg --root="$scratch/dpkg/root" --admindir="$scratch/dpkg/admin" --log=/dev/null \
  --force-not-root --force-script-chrootless --unpack "$deb" "$gui" 2>&1) || fail "dpkg --unpack: $out"
[ -x "$scratch/dpkg/root/usr/bin/installpane" ] || fail "dpkg unpacked no installpane: $out"
[ "$(grep -c "^ missing 'Maintainer' field$" <<<"$out")" -eq 2 ] ||
  fail "dpkg did not find both packages without a maintainer: $out"
remarks=$(sed "/^dpkg: warning: parsing file .* package 'installpane\(-gui\)\?':$/{N;/\n missing 'Maintainer' field$/d}" <<<"$out" |
  grep -i -e warning -e error)
[ -z "$remarks" ] || fail "dpkg warns of more than the maintainer: $remarks"

# Only the program's package, as on a machine without Qt: the terminal and the automation run,
# and the window names the package that brings it.
dpkg-deb -x "$deb" "$scratch/root"
# Its files are the ones its md5sums name.
dpkg-deb -e "$deb" "$scratch/control"
out=$(cd "$scratch/root" && md5sum --check --quiet "$scratch/control/md5sums" 2>&1) ||
  fail "installpane's files are not those of its md5sums: $out"
check_installed_program "installpane .deb" "$scratch/root/usr/bin/installpane"
out=$(LANGUAGE=en "$scratch/root/usr/bin/installpane" run --ui gui --bundle /nowhere 2>&1)
[ $? -eq 2 ] &&
  [ "$out" = "installpane run: --ui gui needs the installpane-gui package: install it, or use --ui terminal" ] ||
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
