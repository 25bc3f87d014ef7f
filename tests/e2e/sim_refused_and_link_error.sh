#!/usr/bin/env bash
# Outcomes of a diagnose run the user sees on the simulated adapter: an enumeration size of 0 is
# refused and the program ends with 0 after the box; an adapter that does not answer shows the
# "USB Error" box and the program keeps running, until its window is closed.
source "$(dirname "$0")/lib.sh"

export TARVIK_SIM_SCENARIO
TARVIK_SIM_SCENARIO=$(scenario empty '{"mode": 5, "enum_data": ""}')
start_program refused "$E2E_BIN/tarvik-diagnose-sim"
box=$(wait_window "MessageBoxDlg")
screenshot "$box" "$E2E_ARTIFACTS/enum_length_error.png"
click "$box" 225 158
wait_exit "$refused"; [ "$E2E_EXIT" -eq 0 ] || fail "a refused diagnosis did not end the program with 0"

TARVIK_SIM_SCENARIO=$(scenario silent '{"faults": [{"exchange": 1, "kind": "no_answer"}]}')
start_program silent "$E2E_BIN/tarvik-diagnose-sim"
box=$(wait_window "MessageBoxDlg")
screenshot "$box" "$E2E_ARTIFACTS/usb_error.png"
click "$box" 225 158
wait_no_window "MessageBoxDlg"
still_running "$silent" 2
[ "$(window_count "Tarvik Manager")" -eq 1 ] || fail "the main window went away after a link error"
# Closing the window is an ordinary end: exit 0, and under LeakSanitizer no leak either (the
# simulated adapter, kept until the process ends, must count as reachable).
click "$(wait_window "Tarvik Manager")" 977 14
wait_exit "$silent"; [ "$E2E_EXIT" -eq 0 ] || fail "closing the main window ended with $E2E_EXIT"
echo "ok"
