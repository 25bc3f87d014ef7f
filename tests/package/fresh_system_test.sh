#!/usr/bin/env bash
# fresh_system_test.sh DEB CACHE: run by check_package.sh in a mount namespace of its own, as root.
#
# Installs DEB into a fresh minimal Debian system (apt resolves its dependencies from the
# archive), runs `tarvik-diagnose --version` there, starts it under Xvfb in that system and sees
# its main window, asks the terminal program for its version and, with no adapter there, for the
# adapter's status as JSON, then removes and purges the package and checks that nothing is left
# behind but what Debian policy keeps (the maintainer script that a purge still needs, until the
# purge).
#
# The system is debootstrapped once into CACHE/base and every run works on an overlay over it, so
# the base stays fresh. The archive address is the host's own, read from its apt sources; the
# downloaded packages and index files are kept in CACHE between runs.
set -euo pipefail

deb=${1:?the package}
cache=${2:?a cache folder}
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "-- $* ($SECONDS s)"; }

# The host's release and the archive it installs from, as apt itself reads its sources.
. /etc/os-release
codename=${VERSION_CODENAME:?no release code name in /etc/os-release}
mapfile -t sources < <(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
    'Created-By: Packages' 'Identifier: Packages' \
    | awk -v c="$codename" '$3 == "main" && ($2 == c || index($2, c "-") == 1)' | sort -u)
mirror=""
for line in "${sources[@]}"; do
    read -r uri release _ <<<"$line"
    if [ "$release" = "$codename" ]; then mirror=$uri; break; fi
done
[ -n "$mirror" ] || fail "no '$codename main' archive in the host's apt sources"

mkdir -p "$cache"
if [ ! -e "$cache/base/.complete" ]; then
    step "debootstrap $codename from $mirror into $cache/base"
    rm -rf "$cache/base" "$cache/base.partial"
    debootstrap --variant=minbase "$codename" "$cache/base.partial" "$mirror" >"$cache/debootstrap.log" 2>&1 \
        || { tail -n 20 "$cache/debootstrap.log" >&2; fail "debootstrap"; }
    # A fresh system's own index files come with the first update of every run.
    rm -rf "$cache/base.partial/var/lib/apt/lists"/* "$cache/base.partial/var/cache/apt/archives"/*.deb
    touch "$cache/base.partial/.complete"
    mv "$cache/base.partial" "$cache/base"
fi

run=$(mktemp -d "$cache/run.XXXXXX")
root=$run/root
mkdir -p "$root" "$run/upper" "$run/work" "$cache/archives/partial" "$cache/lists/partial"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    # Lazily: /dev's submounts may still be held for a moment by processes that are ending.
    umount -R -l "$root" 2>/dev/null || true
    rm -rf "$run"
}
trap cleanup EXIT

mount -t overlay overlay -o "lowerdir=$cache/base,upperdir=$run/upper,workdir=$run/work" "$root"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount -t tmpfs tmpfs "$root/tmp"
mount -t tmpfs tmpfs "$root/run"
mount --bind "$cache/archives" "$root/var/cache/apt/archives"
mount --bind "$cache/lists" "$root/var/lib/apt/lists"
cp /etc/resolv.conf "$root/etc/resolv.conf"
: >"$root/etc/apt/sources.list"
for line in "${sources[@]}"; do echo "deb $line" >>"$root/etc/apt/sources.list"; done
cp "$deb" "$root/tmp/"
package=/tmp/$(basename "$deb")

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
    HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/runtime LANG=C.UTF-8 "$@"; }
apt_in_root() { in_root apt-get -q -y -o Dpkg::Use-Pty=0 "$@" >>"$run/apt.log" 2>&1 \
    || { tail -n 30 "$run/apt.log" >&2; fail "apt-get $*"; }; }
mkdir -m 700 "$root/tmp/runtime" "$root/tmp/home"

# Every file and folder of the system but the volatile ones: apt's and dpkg's own records,
# caches, logs and the mounted file systems.
snapshot() {
    (cd "$root" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./tmp -o -path ./run \
        -o -path ./sys -o -path ./var/cache -o -path ./var/log -o -path ./var/lib/apt \
        -o -path ./var/lib/dpkg \) -prune -o -print | sort) >"$1"
}

step "apt-get update"
apt_in_root update
snapshot "$run/before"

step "apt-get install $(basename "$deb")"
apt_in_root install --no-install-recommends "$package"
version=$(dpkg-deb -f "$deb" Version)

step "tarvik-diagnose --version"
in_root tarvik-diagnose --version >"$run/version" 2>&1 || { cat "$run/version" >&2; fail "--version"; }
cat "$run/version"
head -n 1 "$run/version" | grep -qx "tarvik-diagnose $version" || fail "--version does not say $version"

# Before the test tools arrive, which could bring a library the package forgot: the program and
# Qt's platform plugins find every library they need.
step "libraries"
for object in /usr/bin/tarvik-diagnose /usr/bin/tarvik-diagnose-cli \
              /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqxcb.so \
              /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so; do
    [ -e "$root$object" ] || fail "$object is missing"
    if in_root ldd "$object" | grep 'not found'; then fail "$object lacks libraries"; fi
done

step "tarvik-diagnose-cli --version, status --json"
in_root tarvik-diagnose-cli --version >"$run/cli-version" 2>&1 \
    || { cat "$run/cli-version" >&2; fail "tarvik-diagnose-cli --version"; }
cat "$run/cli-version"
[ "$(cat "$run/cli-version")" = "$(sed '1s/^tarvik-diagnose /tarvik-diagnose-cli /' "$run/version")" ] \
    || fail "the terminal program's --version differs from the window program's"
# No adapter is plugged in here: status says so at once, as one JSON object, with exit code 3.
status=0
in_root tarvik-diagnose-cli status --json >"$run/status.json" 2>"$run/status.err" </dev/null || status=$?
cat "$run/status.json"
[ "$status" -eq 3 ] || { cat "$run/status.err" >&2; fail "status without an adapter: exit $status, expected 3"; }
[ "$(wc -l <"$run/status.json")" -eq 1 ] || fail "status --json did not print one line"
python3 - "$run/status.json" <<'CHECK' || fail "status --json is not one object saying no_adapter"
import json, sys
status = json.load(open(sys.argv[1]))
assert isinstance(status, dict), status
assert status["command"] == "status" and status["result"] == "no_adapter", status
assert status["exit_code"] == 3, status
CHECK

step "the main window under Xvfb"
apt_in_root install --no-install-recommends xvfb xauth xdotool
in_root Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -nolisten local -noreset -auth /dev/null \
    3>"$run/display" 2>"$run/xvfb.log" &
pids+=($!)
for _ in $(seq 300); do [ -s "$run/display" ] && break; sleep 0.1; done
[ -s "$run/display" ] || { cat "$run/xvfb.log" >&2; fail "Xvfb did not start"; }
display=":$(head -n 1 "$run/display")"
in_root env DISPLAY="$display" tarvik-diagnose >"$run/program.log" 2>&1 &
program=$!
pids+=("$program")
window=""
for _ in $(seq 600); do
    window=$(in_root env DISPLAY="$display" xdotool search --onlyvisible --name '^Tarvik Manager$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
[ -n "$window" ] || { cat "$run/program.log" >&2; fail "no main window 'Tarvik Manager' within 60 s"; }
echo "main window $window on $display"
kill "${pids[@]}" 2>/dev/null || true
wait "${pids[@]}" 2>/dev/null || true
pids=()

step "apt-get remove"
snapshot "$run/installed"
in_root dpkg-query -L tarvik-diagnose | sort >"$run/owned"
apt_in_root remove tarvik-diagnose
snapshot "$run/removed"
appeared=$(comm -13 "$run/installed" "$run/removed")
[ -z "$appeared" ] || fail "removing the package left new files: $appeared"
while read -r path; do
    [ -d "$root$path" ] && continue
    [ ! -e "$root$path" ] || fail "$path is still there after the removal"
done <"$run/owned"
state=$(in_root dpkg-query -W -f '${db:Status-Abbrev}' tarvik-diagnose 2>/dev/null || true)
echo "after remove: dpkg state '$state', kept: $(cd "$root/var/lib/dpkg/info" && echo tarvik-diagnose.* | tr '\n' ' ')"

step "apt-get purge"
apt_in_root purge tarvik-diagnose
snapshot "$run/purged"
in_root dpkg-query -W -f '${db:Status-Abbrev}' tarvik-diagnose 2>/dev/null | grep -q '^ii\|^rc' \
    && fail "dpkg still knows the package after the purge"
leftover=$(cd "$root/var/lib/dpkg/info" && ls tarvik-diagnose.* 2>/dev/null || true)
[ -z "$leftover" ] || fail "dpkg keeps $leftover after the purge"
# Folders of the package that nothing else owns and that the system did not have before are gone.
while read -r path; do
    [ -d "$root$path" ] || continue
    grep -qx ".$path" "$run/before" && continue
    in_root dpkg-query -S "$path" >/dev/null 2>&1 && continue
    fail "the folder $path is left behind"
done <"$run/owned"
echo "fresh system: installed, ran, removed and purged cleanly ($SECONDS s)"
