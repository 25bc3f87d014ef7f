#!/usr/bin/env bash
# The simulated program as a screen reader meets it, through AT-SPI (run inside with-atspi.sh, on
# a desktop with a window manager):
#   the "USB Error" box is an alert found by its title, its text carries the failing step; its Ok
#   button, found by role and name and pressed through AT-SPI, closes it and the main window stays
#   (its close button, pressed the same way, ends the program);
#   Tab on a box tells the focus on its buttons in order, and the box activated anew tells it on
#   the button its focus ring is on;
#   the upgrade question answered No through AT-SPI ends the program and leaves the flash as it was;
#   answered Yes, the progress dialog's value rises to 100.
# Each window's tree goes to the artifacts folder (accessible-trees.txt) for review.
source "$(dirname "$0")/lib.sh"

probe() { /usr/bin/python3 "$(dirname "$0")/atspi_probe.py" "$@"; }
trees="$E2E_ARTIFACTS/accessible-trees.txt"
: >"$trees"
# keep_tree PID TITLE: appends the program's showing windows as AT-SPI gives them.
keep_tree() {
    { echo "== $2"; probe "$1" dump; echo; } >>"$trees"
}
# field JSON EXPRESSION: a value out of a window's JSON description.
field() { /usr/bin/python3 -c "import json,sys; w=json.load(sys.stdin); print($2)" <<<"$1"; }

export TARVIK_SIM_SCENARIO TARVIK_SIM_FLASH_DUMP
erased=$(printf 'FF%.0s' $(seq 64))

# --- The link error box: found by its title, pressed through its Ok button.
TARVIK_SIM_SCENARIO=$(scenario silent '{"faults": [{"exchange": 1, "kind": "no_answer"}]}')
start_program silent "$E2E_BIN/tarvik-diagnose-sim"
box=$(probe "$silent" window "USB Error")
keep_tree "$silent" "USB Error box"
[ "$(field "$box" 'w["role"]')" = "alert" ] || fail "the USB Error box is no alert: $box"
description=$(field "$box" 'w.get("description", "")')
[[ "$description" == *"GetSysRunStatus"* ]] || fail "the box's description lacks the failing step: $description"
# The text is a label of its own too, and the box's buttons are the Ok row alone.
texts=$(field "$box" '"|".join(c["name"] for c in w["children"] if c["role"] == "label")')
[[ "$texts" == *"USB Error"*"GetSysRunStatus"* ]] || fail "the box's labels: $texts"
buttons=$(field "$box" '"|".join(c["name"] for c in w["children"] if c["role"] == "push button")')
[ "$buttons" = "Close|Ok" ] || fail "the box's buttons: $buttons"

# Tab moves over the box's buttons (the close button in the caption band is no stop).
xid=$(wait_window "MessageBoxDlg")
focused=$(probe "$silent" tab-focus "USB Error" "$xid" 1 | tr '\n' '|')
[ "$focused" = "Ok|" ] || fail "Tab on the box told the focus on: $focused"

probe "$silent" press "USB Error" "Ok"
wait_no_window "MessageBoxDlg"
still_running "$silent" 1
main=$(probe "$silent" window "Tarvik Manager")
keep_tree "$silent" "Main window after the box"
[ "$(field "$main" 'w["role"]')" = "frame" ] || fail "the main window: $main"
# The frame's close button, which Tab does not reach, is pressed through AT-SPI too.
probe "$silent" press "Tarvik Manager" "Close"
wait_exit "$silent"; [ "$E2E_EXIT" -eq 0 ] || fail "closing through AT-SPI ended with $E2E_EXIT"

# --- The upgrade question answered No: the program ends, the flash stays erased.
# Other firmware with an erased configuration block: first the notice, then the question.
TARVIK_SIM_SCENARIO=$(scenario outdated "{\"mode\": 1, \"config_block\": \"$erased\"}")
TARVIK_SIM_FLASH_DUMP="$E2E_TMP/declined.flash"
start_program decliner "$E2E_BIN/tarvik-diagnose-sim"
notice=$(probe "$decliner" window "Error")
keep_tree "$decliner" "Outdated firmware notice"
[ "$(field "$notice" 'w["role"]')" = "alert" ] || fail "the notice is no alert: $notice"
probe "$decliner" press "Error" "Ok"
question=$(probe "$decliner" window "Upgrade Firmware")
keep_tree "$decliner" "Upgrade question"
buttons=$(field "$question" '"|".join(c["name"] for c in w["children"] if c["role"] == "push button")')
[ "$buttons" = "Close|Yes|No" ] || fail "the question's buttons: $buttons"
xid=$(wait_window "MessageBoxDlg")
focused=$(probe "$decliner" tab-focus "Upgrade Firmware" "$xid" 3 | tr '\n' '|')
[ "$focused" = "Yes|No|Yes|" ] || fail "Tab on the question told the focus on: $focused"
# Away to another program and back: the focus is told on the button the focus ring is on.
start_program other xmessage -title "Another program" "another program"
other_xid=$(wait_window "Another program")
focused=$(probe "$decliner" refocus "Upgrade Firmware" "$xid" "$other_xid" | tr '\n' '|')
kill "$other"
[ "$focused" = "Yes|" ] || fail "back on the question, the focus was told on: $focused"
probe "$decliner" press "Upgrade Firmware" "No"
wait_exit "$decliner"; [ "$E2E_EXIT" -eq 0 ] || fail "declining through AT-SPI ended with $E2E_EXIT"
[ "$(xxd -p -s $((0x0801FFC0 - 0x08000000)) -l 64 "$TARVIK_SIM_FLASH_DUMP" | tr -d '\n' | tr a-f A-F)" = "$erased" ] ||
    fail "declining through AT-SPI changed the configuration block"
[ "$(xxd -p -s $((0x0800C000 - 0x08000000)) -l 16 "$TARVIK_SIM_FLASH_DUMP" | tr -d '\n' | tr a-f A-F)" = \
    "$(printf 'FF%.0s' $(seq 16))" ] || fail "declining through AT-SPI wrote firmware"

# --- Answered Yes: the progress dialog's value rises to 100.
# 2 ms per exchange keep the progress dialog up for about three seconds.
TARVIK_SIM_SCENARIO=$(scenario recover_slow '{"mode": 3, "latency_ms": 2}')
TARVIK_SIM_FLASH_DUMP="$E2E_TMP/upgraded.flash"
start_program upgrader "$E2E_BIN/tarvik-diagnose-sim"
probe "$upgrader" window "Upgrade Firmware" >/dev/null
probe "$upgrader" press "Upgrade Firmware" "Yes"
dialog=$(probe "$upgrader" window "Upgrade Firmware" 20)
while [ "$(field "$dialog" 'w["role"]')" != "dialog" ]; do
    # The question may still be showing for a moment: wait for the dialog of that title.
    sleep 0.1
    dialog=$(probe "$upgrader" window "Upgrade Firmware" 20)
done
keep_tree "$upgrader" "Progress dialog"
values=$(probe "$upgrader" progress "Upgrade Firmware" 60)
echo "progress values told: $(echo "$values" | tr '\n' ' ')" >&2
[ "$(echo "$values" | tail -n 1)" = "100" ] || fail "the progress value did not reach 100: $values"
sort -n -C <<<"$values" || fail "the progress value went back: $values"
[ "$(echo "$values" | wc -l)" -ge 3 ] || fail "the progress value did not rise in steps: $values"
done_box=$(probe "$upgrader" window "Upgrade Firmware" 60)
while [ "$(field "$done_box" 'w["role"]')" != "alert" ]; do
    sleep 0.1
    done_box=$(probe "$upgrader" window "Upgrade Firmware" 60)
done
keep_tree "$upgrader" "Upgrade finished box"
probe "$upgrader" press "Upgrade Firmware" "Ok"
wait_exit "$upgrader" 30; [ "$E2E_EXIT" -eq 0 ] || fail "the upgrade through AT-SPI ended with $E2E_EXIT"
cat "$trees"
echo "ok"
