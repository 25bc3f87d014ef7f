#!/usr/bin/env bash
# install_uninstall.sh BUILD_DIR SOURCE_DIR PREFIX: `make install` installs exactly the product's
# files, the two programs stripped and the udev rule where udev reads it for that prefix; `make
# uninstall` removes every one of them again. Runs into a staging folder (DESTDIR) and keeps its
# own manifest (component "Unspecified"), so a real install's manifest is left alone.
set -euo pipefail
build=${1:?build folder}
source=${2:?source folder}
prefix=${3:?install prefix}
fail() { echo "FAIL: $*" >&2; exit 1; }

dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
manifest=$build/install_manifest_Unspecified.txt

DESTDIR=$dest cmake --install "$build" --component Unspecified --strip >/dev/null
case "$prefix" in
    /usr) rules=/usr/lib/udev/rules.d ;;
    *) rules=/etc/udev/rules.d ;;
esac
expected="$prefix/bin/tarvik-diagnose
$prefix/bin/tarvik-diagnose-cli
$rules/70-tarvik.rules
$prefix/share/applications/com.tarvik.Diagnose.desktop
$prefix/share/doc/tarvik-diagnose/changelog.gz
$prefix/share/doc/tarvik-diagnose/copyright"
for size in 16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256; do
    expected+=$'\n'"$prefix/share/icons/hicolor/$size/apps/com.tarvik.Diagnose.png"
done
expected+="
$prefix/share/icons/hicolor/scalable/apps/com.tarvik.Diagnose.svg
$prefix/share/man/man1/tarvik-diagnose.1.gz
$prefix/share/man/man1/tarvik-diagnose-cli.1.gz
$prefix/share/metainfo/com.tarvik.Diagnose.metainfo.xml"
installed=$(cd "$dest" && find . -type f | sed 's/^\.//' | sort)
[ "$installed" = "$(sort <<<"$expected")" ] || fail "installed files differ:
$(diff <(sort <<<"$expected") <(echo "$installed"))"
for program in tarvik-diagnose tarvik-diagnose-cli; do
    file "$dest$prefix/bin/$program" | grep -q ', stripped' || fail "$program is not stripped"
done

DESTDIR=$dest cmake -DMANIFEST="$manifest" -P "$source/cmake/Uninstall.cmake" >/dev/null
rm -f "$manifest"
left=$(find "$dest" -type f)
[ -z "$left" ] || fail "uninstall left $left"
echo "ok"
