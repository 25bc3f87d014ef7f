#!/usr/bin/env bash
# Installing the diagnose firmware on the simulated adapter.
#   Other firmware with an erased configuration block: the notice, then the question, Yes, the
#   progress dialog, "Upgrade successfully!", exit 0; the flash holds the firmware and the new
#   configuration block, and nothing else of the region.
#   No: exit 0 and the flash is untouched.
#   Mode 3: the question comes without the notice.
#   Unplugged during the 800th write chunk: the "USB Error" box, the program keeps running, and
#   the replug starts a new diagnose run (the half-written adapter asks for the firmware again).
source "$(dirname "$0")/lib.sh"

firmware=${TARVIK_E2E_STANDIN_FIRMWARE:?the stand-in firmware file}
erased=$(printf 'FF%.0s' $(seq 64))
export TARVIK_SIM_SCENARIO TARVIK_SIM_FLASH_DUMP

# The box rows: "Ok" alone at x 185-265, "Yes" / "No" at 140-220 / 230-310, all at y 136-180.
ok() { click "$1" 225 158; }
yes() { click "$1" 180 158; }
no() { click "$1" 270 158; }

# flash_at DUMP ADDRESS LENGTH: the bytes of the simulated flash at an adapter address, as hex.
flash_at() {
    xxd -p -s $(($2 - 0x08000000)) -l "$3" "$1" | tr -d '\n'
}

# --- Yes: the whole upgrade.
# 2 ms per exchange keep the progress dialog up for about three seconds.
TARVIK_SIM_SCENARIO=$(scenario outdated "{\"mode\": 1, \"config_block\": \"$erased\", \"latency_ms\": 2}")
TARVIK_SIM_FLASH_DUMP="$E2E_TMP/upgraded.flash"
start_program upgrader "$E2E_BIN/tarvik-diagnose-sim"
notice=$(wait_window "MessageBoxDlg")
screenshot "$notice" "$E2E_ARTIFACTS/notice.png"
ok "$notice"
question=$(wait_next_window "MessageBoxDlg" "$notice")
screenshot "$question" "$E2E_ARTIFACTS/question.png"
yes "$question"
progress=$(wait_window "ProgressDlg")
screenshot "$progress" "$E2E_ARTIFACTS/progress.png"
done_box=$(wait_next_window "MessageBoxDlg" "$question" 60)
screenshot "$done_box" "$E2E_ARTIFACTS/upgraded.png"
[ "$(window_count "ProgressDlg")" -eq 0 ] || fail "the progress dialog is still open"
ok "$done_box"
wait_exit "$upgrader"; [ "$E2E_EXIT" -eq 0 ] || fail "a successful upgrade did not end with 0"

size=$(stat -c %s "$firmware")
[ "$(flash_at "$TARVIK_SIM_FLASH_DUMP" 0x0800C000 "$size")" = "$(xxd -p "$firmware" | tr -d '\n')" ] ||
    fail "the firmware is not at 0x0800C000"
block="5501010000C00008$(printf 'FF%.0s' $(seq 55))AA"
[ "$(flash_at "$TARVIK_SIM_FLASH_DUMP" 0x0801FFC0 64 | tr a-f A-F)" = "$block" ] ||
    fail "the configuration block is not 1.1.0"
fill=$((0x0801FFC0 - 0x0800C000 - size))
[ "$(flash_at "$TARVIK_SIM_FLASH_DUMP" $((0x0800C000 + size)) "$fill" | tr -d 'fF')" = "" ] ||
    fail "the region between the firmware and the block is not 0xFF"

# --- No: nothing is written.
TARVIK_SIM_FLASH_DUMP="$E2E_TMP/declined.flash"
start_program decliner "$E2E_BIN/tarvik-diagnose-sim"
notice=$(wait_window "MessageBoxDlg")
ok "$notice"
question=$(wait_next_window "MessageBoxDlg" "$notice")
no "$question"
wait_exit "$decliner"; [ "$E2E_EXIT" -eq 0 ] || fail "declining did not end with 0"
[ "$(flash_at "$TARVIK_SIM_FLASH_DUMP" 0x0801FFC0 64 | tr a-f A-F)" = "$erased" ] ||
    fail "declining changed the configuration block"
[ "$(flash_at "$TARVIK_SIM_FLASH_DUMP" 0x0800C000 16 | tr a-f A-F)" = "$(printf 'FF%.0s' $(seq 16))" ] ||
    fail "declining wrote firmware"

# --- Mode 3: the question at once; answering No ends with 0.
TARVIK_SIM_SCENARIO=$(scenario recover '{"mode": 3}')
TARVIK_SIM_FLASH_DUMP="$E2E_TMP/recover.flash"
start_program recoverer "$E2E_BIN/tarvik-diagnose-sim"
question=$(wait_window "MessageBoxDlg")
screenshot "$question" "$E2E_ARTIFACTS/recover_question.png"
no "$question"
wait_exit "$recoverer"; [ "$E2E_EXIT" -eq 0 ] || fail "declining the recovery did not end with 0"

# --- Unplugged during the 800th write chunk. Exchanges: 1 run status, 2-3 the configuration
# block, 4 the erase, then the write chunks: the 800th is exchange 804.
TARVIK_SIM_SCENARIO=$(scenario unplugged "{\"mode\": 1, \"config_block\": \"$erased\", \"latency_ms\": 2,
    \"faults\": [{\"exchange\": 804, \"kind\": \"unplug\"}], \"replug_after_ms\": 3000}")
TARVIK_SIM_FLASH_DUMP="$E2E_TMP/unplugged.flash"
start_program unplugged "$E2E_BIN/tarvik-diagnose-sim"
notice=$(wait_window "MessageBoxDlg")
ok "$notice"
question=$(wait_next_window "MessageBoxDlg" "$notice")
yes "$question"
wait_window "ProgressDlg" >/dev/null
wait_no_window "ProgressDlg" 60
error_box=$(wait_next_window "MessageBoxDlg" "$question")
screenshot "$error_box" "$E2E_ARTIFACTS/usb_error_during_upgrade.png"
ok "$error_box"
still_running "$unplugged" 1
# The replug 3 s after the unplug starts a new diagnose run: the adapter, half written, asks for
# its firmware again.
again=$(wait_next_window "MessageBoxDlg" "$error_box" 30)
screenshot "$again" "$E2E_ARTIFACTS/after_replug.png"
no "$again"
wait_exit "$unplugged"; [ "$E2E_EXIT" -eq 0 ] || fail "declining after the replug did not end with 0"
echo "ok"
