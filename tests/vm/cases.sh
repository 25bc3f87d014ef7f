#!/usr/bin/env bash
# The product on a real kernel, in the guest: tarvik-diagnose, unmodified, against a USB gadget
# whose /dev/hidg0 tarvik-adapter-responder answers, on the X server of with-xvfb.sh.
#
#   cases.sh PROGRAMS ARTIFACTS            runs every case, each in a process of its own; when
#                                          any fails, names them in ARTIFACTS/failed, ends with 1
#   cases.sh PROGRAMS ARTIFACTS --case N   runs case N alone (what the first form does per case)
#
# The gadget is made once; each case plugs it in and pulls it out itself. The pictures the boxes
# are compared with were taken on the host before the boot (reference.sh, in $REFERENCES).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=gadget.sh
source "$here/gadget.sh"

if [ "${3:-}" != --case ]; then
    programs=${1:?the folder of the programs} artifacts=${2:?a folder for artifacts}
    gadget_make
    failed=()
    for name in ${TARVIK_VM_CASES:-uaccess present_at_start plug_silent_replug \
                two_interfaces_at_start two_interfaces_plugged upgrade}; do
        echo "vm-phase: case $name (at $(cut -d' ' -f1 /proc/uptime) s)"
        started=$SECONDS
        if bash "$0" "$programs" "$artifacts/$name" --case "$name"; then
            echo "vm-case: $name passed in $((SECONDS - started)) s"
        else
            echo "vm-case: $name FAILED after $((SECONDS - started)) s"
            failed+=("$name")
        fi
        # Whatever the case left, the next one starts unplugged.
        [ -z "$(cat "$GADGET/UDC")" ] || gadget_unplug
    done
    [ "${#failed[@]}" -eq 0 ] || { echo "${failed[*]}" >"$artifacts/failed"; exit 1; }
    exit 0
fi

case_name=$4
set -- "$1" "$2"
# shellcheck source=../e2e/lib.sh
source "$here/../e2e/lib.sh"
export QT_QPA_PLATFORM=xcb
# The product starts in the case's own folder, where its save dialog opens.
cd "$E2E_TMP"

# step TEXT: marks a step of the case on the console (the host names the last one when the guest
# runs out of time).
step() {
    echo "vm-phase: case $case_name: $1 (at $(cut -d' ' -f1 /proc/uptime) s)"
}

# A failing case keeps a picture of the whole screen.
eval "lib_$(declare -f fail)"
fail() {
    import -window root "$E2E_ARTIFACTS/screen-at-failure.png" 2>/dev/null || true
    lib_fail "$@"
}

# The box rows: "Ok" alone at x 185-265, "Yes" at 140-220, all at y 136-180.
ok() { click "$1" 225 158; }
yes() { click "$1" 180 158; }

# plug SCENARIO [FLASH_DUMP]: plugs the gadget in with the responder answering on /dev/hidg0,
# started before the host may talk to the device; sets RESPONDER to its pid.
RESPONDER=
plug() {
    local log="$E2E_TMP/responder-$RANDOM.log" extra=()
    [ -z "${2:-}" ] || extra=(--flash-dump "$2")
    step "plugging in"
    gadget_bind
    "$E2E_BIN/tarvik-adapter-responder" --device /dev/hidg0 --verbose --scenario "$1" "${extra[@]}" \
        >"$log" 2>&1 &
    RESPONDER=$!
    E2E_PIDS+=("$RESPONDER")
    local deadline=$((SECONDS + 30))
    until grep -q '^ready$' "$log"; do
        kill -0 "$RESPONDER" 2>/dev/null || fail "the responder ended before it was ready"
        ((SECONDS < deadline)) || fail "the responder was not ready within 30s"
        sleep 0.1
    done
    gadget_connect
}

# unplug: pulls the gadget out and stops its responder.
unplug() {
    gadget_unplug
    stop_responder
}

stop_responder() {
    if [ -n "$RESPONDER" ]; then
        kill "$RESPONDER" 2>/dev/null || true
        wait "$RESPONDER" 2>/dev/null || true
        RESPONDER=
    fi
}

# expect_box PICTURE [OTHER_THAN]: the box on screen (not OTHER_THAN) must look exactly like
# $REFERENCES/PICTURE.png, the box with the expected title and text. A picture taken while the box
# still paints differs too, so a difference is looked at again a few times before it counts.
# Prints the box's id.
expect_box() {
    local box attempt differing
    if [ -n "${2:-}" ]; then box=$(wait_next_window "MessageBoxDlg" "$2" 60)
    else box=$(wait_window "MessageBoxDlg" 60); fi
    # No hover state may differ between the two pictures.
    xdotool mousemove 1279 1023
    for attempt in 1 2 3 4 5; do
        sleep "$attempt"
        screenshot "$box" "$E2E_ARTIFACTS/$1.png"
        differing=$(compare -metric AE -fuzz 2% "$E2E_ARTIFACTS/$1.png" "$REFERENCES/$1.png" null: 2>&1 ||
            true)
        if [ "$differing" = 0 ]; then
            echo "$box"
            return 0
        fi
    done
    fail "the box differs from $1.png in $differing pixels (see $E2E_ARTIFACTS)"
}

# save_report PROGRAM_PID EXPECTED: saves the report through the save dialog, answers the box
# and checks that the program ended with 0 and that the file is exactly EXPECTED.
save_report() {
    local dialog box
    step "waiting for the save dialog"
    # A box instead means the run failed: no need to wait any longer.
    local deadline=$((SECONDS + 90))
    until dialog=$(xdotool search --onlyvisible --name '^Save To$' 2>/dev/null | head -n 1) &&
          [ -n "$dialog" ]; do
        [ "$(window_count MessageBoxDlg)" -eq 0 ] || fail "a box came instead of the save dialog"
        ((SECONDS < deadline)) || fail "no save dialog within 90s"
        sleep 0.1
    done
    step "typing the name"
    type_text "$dialog" "$E2E_TMP/report.txt"
    accept_save_dialog "$dialog"
    step "waiting for the outcome"
    box=$(expect_box saved)
    ok "$box"
    wait_exit "$1" 30
    [ "$E2E_EXIT" -eq 0 ] || fail "saving ended the program with $E2E_EXIT"
    cmp "$2" "$E2E_TMP/report.txt" || fail "the report is not the information block + the data"
}

# report_scenario BYTES: a scenario with a known information block and BYTES bytes of
# enumeration data; the report it leads to is in $E2E_TMP/expected.bin.
report_scenario() {
    local info data
    info=$(awk 'BEGIN { for (i = 0; i < 64; i++) printf "%02X", (i * 7 + 3) % 256 }')
    data=$(awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++) printf "%02X", (i * 31 + 11) % 256 }')
    printf '%s%s' "$info" "$data" | xxd -r -p >"$E2E_TMP/expected.bin"
    scenario report "{\"info_block\": \"$info\", \"enum_data\": \"$data\"}"
}

# The shipped rule gives the adapter's node the uaccess tag once it is installed with the commands
# the README gives; before, nothing else does.
case_uaccess() {
    # The guest's root is this machine's: a copy installed here must not count.
    rm -f /etc/udev/rules.d/70-tarvik.rules /usr/lib/udev/rules.d/70-tarvik.rules
    udevadm control --reload-rules
    gadget_use adapter
    gadget_plug
    local node tags
    node=$(gadget_node adapter)
    tags=$(udevadm info -q property -n "$node" | sed -n 's/^TAGS=//p')
    [[ $tags != *:uaccess:* ]] || fail "$node has the uaccess tag before the rule is installed"
    cp "$SOURCE/packaging/70-tarvik.rules" /etc/udev/rules.d/
    udevadm control --reload-rules
    udevadm trigger --action=change --subsystem-match=hidraw
    udevadm settle --timeout=60
    tags=$(udevadm info -q property -n "$node" | sed -n 's/^TAGS=//p')
    [[ $tags == *:uaccess:* ]] || fail "$node has the tags '$tags', without uaccess"
}

# Present at start: the report is exactly block + data.
case_present_at_start() {
    gadget_use adapter
    plug "$(report_scenario 1000)"
    start_program product "$E2E_BIN/tarvik-diagnose"
    save_report "$product" "$E2E_TMP/expected.bin"
}

# Plugged in while the program runs, the adapter silent: "USB Error" with GetSysRunStatus:Read(258)
# and the program keeps running; pulled out and plugged in again, answering: the report.
case_plug_silent_replug() {
    gadget_use adapter
    start_program product "$E2E_BIN/tarvik-diagnose"
    step "waiting for the main window"
    wait_window "Tarvik Manager" 90 >/dev/null
    plug "$(scenario silent '{"faults": [{"exchange": 1, "kind": "no_answer"}]}')"
    local box
    step "waiting for the USB Error box"
    box=$(expect_box usb_error_read_258)
    ok "$box"
    wait_no_window "MessageBoxDlg"
    still_running "$product" 1
    unplug
    plug "$(report_scenario 1000)"
    save_report "$product" "$E2E_TMP/expected.bin"
}

# An adapter with a second HID interface (a keyboard) besides its command interface, found by
# the start-up scan with the keyboard first and plugged in with the keyboard last: either way the
# command interface is the one used.
case_two_interfaces_at_start() {
    gadget_use keyboard adapter
    plug "$(report_scenario 1000)"
    start_program product "$E2E_BIN/tarvik-diagnose"
    save_report "$product" "$E2E_TMP/expected.bin"
}

case_two_interfaces_plugged() {
    gadget_use adapter keyboard
    start_program product "$E2E_BIN/tarvik-diagnose"
    step "waiting for the main window"
    wait_window "Tarvik Manager" 90 >/dev/null
    plug "$(report_scenario 1000)"
    save_report "$product" "$E2E_TMP/expected.bin"
}

# An adapter with other firmware: the notice, the question, Yes. With the maker's firmware in the
# product (TARVIK_DIAGNOSE_FIRMWARE), the whole upgrade runs over the real USB transfers and the
# adapter's flash holds the image and the configuration block 1.1.0; without one, the product
# says so, ends with 0 and leaves the flash as it was.
case_upgrade() {
    local erased flash before
    erased=$(printf 'FF%.0s' $(seq 64))
    flash="$E2E_TMP/adapter.flash"
    gadget_use adapter
    plug "$(scenario outdated "{\"mode\": 1, \"config_block\": \"$erased\"}")" "$flash"
    before=$(sha256sum <"$flash")
    start_program product "$E2E_BIN/tarvik-diagnose"
    local notice question box
    step "waiting for the notice"
    notice=$(expect_box notice)
    ok "$notice"
    question=$(wait_next_window "MessageBoxDlg" "$notice")
    yes "$question"
    if [ -z "$FIRMWARE" ]; then
        box=$(expect_box no_firmware "$question")
        ok "$box"
        wait_exit "$product" 30
        [ "$E2E_EXIT" -eq 0 ] || fail "the refused upgrade ended the program with $E2E_EXIT"
        [ "$(sha256sum <"$flash")" = "$before" ] || fail "the adapter's flash was changed"
        return 0
    fi
    step "upgrading"
    wait_window "ProgressDlg" 30 >/dev/null
    wait_no_window "ProgressDlg" 180
    box=$(expect_box upgraded "$question")
    ok "$box"
    wait_exit "$product" 30
    [ "$E2E_EXIT" -eq 0 ] || fail "a successful upgrade ended the program with $E2E_EXIT"
    local size
    size=$(stat -c %s "$FIRMWARE")
    cmp -n "$size" "$FIRMWARE" "$flash" 0 $((0xC000)) ||
        fail "the firmware is not at 0x0800C000"
    local block
    block=$(xxd -p -s $((0x1FFC0)) -l 64 "$flash" | tr -d '\n' | tr a-f A-F)
    [ "$block" = "5501010000C00008$(printf 'FF%.0s' $(seq 55))AA" ] ||
        fail "the configuration block is $block, not 1.1.0"
}

"case_$case_name"
stop_responder
echo "ok"
