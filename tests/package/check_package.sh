#!/usr/bin/env bash
# check_package.sh BUILD_DIR: checks the Debian package that `make package` left in BUILD_DIR.
#
# 1. lintian (no error, no warning but the tags kept in lintian-kept-tags, each with its reason),
#    the desktop entry and the AppStream metainfo as the package holds them, and what the package
#    puts where.
# 2. fresh_system_test.sh in a mount namespace of its own: installs the package into a fresh
#    minimal Debian system, runs it there and removes it again.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?the package build folder}" && pwd)
shopt -s nullglob
debs=("$build"/tarvik-diagnose_*.deb)
[ "${#debs[@]}" -eq 1 ] || { echo "FAIL: expected one tarvik-diagnose .deb in $build, found ${#debs[@]}" >&2; exit 1; }
deb=${debs[0]}

fail() { echo "FAIL: $*" >&2; exit 1; }

echo "== $(basename "$deb"): $(du -k "$deb" | cut -f1) KiB, installed $(dpkg-deb -f "$deb" Installed-Size) KiB"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"

echo "== lintian"
lintian --fail-on error,warning --display-level '>=info' \
        --suppress-tags-from-file "$here/lintian-kept-tags" "$deb" \
    || fail "lintian reports errors or warnings"

contents=$(mktemp -d)
trap 'rm -rf "$contents"' EXIT
dpkg-deb -x "$deb" "$contents"

echo "== desktop entry and metainfo"
desktop-file-validate "$contents/usr/share/applications/com.tarvik.Diagnose.desktop" \
    || fail "desktop-file-validate"
# --no-net: the screenshot's address is checked when the project page is published.
appstreamcli validate --no-net --pedantic \
    "$contents/usr/share/metainfo/com.tarvik.Diagnose.metainfo.xml" || fail "appstreamcli validate"

echo "== contents"
for path in usr/bin/tarvik-diagnose usr/bin/tarvik-diagnose-cli \
            usr/lib/udev/rules.d/70-tarvik.rules \
            usr/share/man/man1/tarvik-diagnose.1.gz usr/share/man/man1/tarvik-diagnose-cli.1.gz \
            usr/share/icons/hicolor/scalable/apps/com.tarvik.Diagnose.svg \
            usr/share/icons/hicolor/48x48/apps/com.tarvik.Diagnose.png \
            usr/share/icons/hicolor/256x256/apps/com.tarvik.Diagnose.png \
            usr/share/doc/tarvik-diagnose/copyright usr/share/doc/tarvik-diagnose/changelog.gz; do
    [ -f "$contents/$path" ] || fail "the package lacks /$path"
done
for program in tarvik-diagnose tarvik-diagnose-cli; do
    file "$contents/usr/bin/$program" | grep -q ', stripped' || fail "$program is not stripped"
done
grep -q '<modalias>usb:v0E3ApB370\*</modalias>' \
    "$contents/usr/share/metainfo/com.tarvik.Diagnose.metainfo.xml" || fail "metainfo lacks the modalias"
dpkg-deb -f "$deb" Depends | grep -q 'qt6-wayland' || fail "the package does not depend on qt6-wayland"
dpkg-deb -f "$deb" Depends | grep -q 'usb\.ids' || fail "the package does not depend on usb.ids (the inspector's names)"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "the library dependencies are missing"
dpkg-deb -f "$deb" Depends | grep -q 'libsystemd0' || fail "the package does not depend on libsystemd0 (the logind inhibitor)"
[ "$(dpkg-deb -f "$deb" Version)" = "$(sed -n 's/^project(tarvik_diagnose VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")" ] \
    || fail "the package's version is not the project's"

echo "== a fresh Debian system"
[ "$(id -u)" -eq 0 ] || fail "installing into a fresh system needs root (debootstrap, chroot, mounts)"
unshare --mount --propagation private -- bash "$here/fresh_system_test.sh" "$deb" "$build/fresh-system"
echo "ok"
