#!/usr/bin/env bash
# run.sh BUILD_DIR: the product on a real Linux kernel. Boots Debian's own kernel under qemu
# (software emulation) on this machine's root, shared read-only, and runs tests/vm/cases.sh in
# the guest against a USB HID gadget on the kernel's dummy host controller: real uevents from a
# real udevd, real hidraw nodes, real USB transfers.
#
# What it boots is made and cached by prepare.sh in BUILD_DIR/vm/cache. Each run's console log,
# screenshots and verdict are kept in BUILD_DIR/vm/run. Prints the boot time and the run time.
set -euo pipefail

build=$(cd "${1:?the build folder}" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
here="$source_dir/tests/vm"
bin="$build/bin"
run="$build/vm/run"

# Every wait in the guest has its own limit and fails its case naming the step; this one only
# stops a guest that hangs as a whole (power-on to verdict). It names the phase the guest was in.
# A normal run takes a third of it or less.
limit=${TARVIK_VM_TIME_LIMIT:-900}

for program in tarvik-diagnose tarvik-adapter-responder message_box_probe; do
    [ -x "$bin/$program" ] || { echo "test-vm: $bin/$program is missing (build first)" >&2; exit 1; }
done
command -v qemu-system-x86_64 >/dev/null ||
    { echo "test-vm: qemu-system-x86_64 is missing (scripts/install-deps --vm)" >&2; exit 1; }

started=$SECONDS
mapfile -t boot < <("$here/prepare.sh" "$build/vm/cache")
[ "${#boot[@]}" -eq 3 ] || { echo "test-vm: preparing the guest failed" >&2; exit 1; }
kernel=${boot[0]} initramfs=${boot[1]} layers=${boot[2]}
echo "test-vm: guest prepared in $((SECONDS - started)) s"

rm -rf "$run"
mkdir -p "$run/artifacts"
bash "$source_dir/tests/e2e/with-xvfb.sh" bash "$here/reference.sh" "$bin" "$run/references" ||
    { echo "test-vm: the reference pictures could not be taken" >&2; exit 1; }
# The maker's firmware, when the build packs one: then the upgrade case runs the whole upgrade.
firmware=$(sed -n 's/^TARVIK_DIAGNOSE_FIRMWARE:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -z "$firmware" ] || firmware="$build/firmware/Tarvik_Diagnose_Firmware.bin"
printf 'export SOURCE=%q BIN=%q REFERENCES=%q FIRMWARE=%q TARVIK_VM_CASES=%q\n' \
    "$source_dir" "$bin" "$run/references" "$firmware" "${TARVIK_VM_CASES:-}" >"$run/guest.env"
console="$run/console.log"
: >"$console"

booted=$SECONDS
qemu-system-x86_64 \
    -machine pc,accel=tcg -cpu max -smp 2 -m 1536 \
    -nodefaults -display none -no-reboot \
    -serial "file:$console" \
    -kernel "$kernel" -initrd "$initramfs" \
    -append "console=ttyS0 quiet panic=-1 rdinit=/init vm.layers=$layers vm.share=$run vm.run=$here/guest.sh" \
    -virtfs "local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap" \
    -virtfs "local,path=$build/vm/cache,mount_tag=layers,security_model=none,readonly=on,multidevs=remap" \
    -virtfs "local,path=$run,mount_tag=share,security_model=none,multidevs=remap" \
    >"$run/qemu.log" 2>&1 &
qemu=$!
stop_qemu() { kill "$qemu" 2>/dev/null || true; wait "$qemu" 2>/dev/null || true; }
trap stop_qemu EXIT

# Follow the console while the guest runs.
tail -n +1 -f --pid="$qemu" "$console" &
follower=$!

up=
deadline=$((booted + limit))
while kill -0 "$qemu" 2>/dev/null; do
    if [ -z "$up" ] && grep -q '^vm-phase: guest up' "$console"; then up=$((SECONDS - booted)); fi
    if ((SECONDS >= deadline)); then
        stop_qemu
        wait "$follower" 2>/dev/null || true
        last=$(grep '^vm-phase:' "$console" | tail -n 1 | sed 's/^vm-phase: //')
        echo "test-vm: FAIL: the guest ran out of its ${limit} s in phase '${last:-boot}';" \
             "console log: $console" >&2
        exit 1
    fi
    sleep 0.5
done
wait "$qemu" || true
wait "$follower" 2>/dev/null || true
trap - EXIT

echo "test-vm: boot ${up:-?} s (power-on to the guest's script), run $((SECONDS - booted - ${up:-0})) s" \
     "(to the verdict), in all $((SECONDS - started)) s"
if [ ! -f "$run/verdict" ]; then
    cat "$run/qemu.log" >&2
    echo "test-vm: FAIL: the guest gave no verdict; console log: $console" >&2
    exit 1
fi
verdict=$(cat "$run/verdict")
if [ "$verdict" != pass ]; then
    echo "test-vm: FAIL: ${verdict#fail: }; console log: $console" >&2
    exit 1
fi
echo "test-vm: pass"
