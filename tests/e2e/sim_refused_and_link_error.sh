#!/usr/bin/env bash
# Outcomes of a diagnose run the user sees on the simulated adapter: an enumeration size of 0 is
# refused and the program ends with 0 after the box; an adapter that does not answer shows the
# "USB Error" box and the program keeps running, until its window is closed. With --verbose the same windows come, and stderr
# tells each step and the failed command once; without it the program writes no such line.
source "$(dirname "$0")/lib.sh"

export TARVIK_SIM_SCENARIO
TARVIK_SIM_SCENARIO=$(scenario empty '{"mode": 5, "enum_data": ""}')
start_program refused "$E2E_BIN/tarvik-diagnose-sim"
box=$(wait_window "MessageBoxDlg")
screenshot "$box" "$E2E_ARTIFACTS/enum_length_error.png"
click "$box" 225 158
wait_exit "$refused"; [ "$E2E_EXIT" -eq 0 ] || fail "a refused diagnosis did not end the program with 0"
if grep '^tarvik-diagnose-sim:' "$refused_log"; then fail "lines on stderr without --verbose"; fi

TARVIK_SIM_SCENARIO=$(scenario silent '{"faults": [{"exchange": 1, "kind": "no_answer"}]}')
start_program silent "$E2E_BIN/tarvik-diagnose-sim" --verbose
box=$(wait_window "MessageBoxDlg")
screenshot "$box" "$E2E_ARTIFACTS/usb_error.png"
click "$box" 225 158
wait_no_window "MessageBoxDlg"
still_running "$silent" 2
[ "$(window_count "Tarvik Manager")" -eq 1 ] || fail "the main window went away after a link error"
# The events in order, each once, then the failed command's line once.
events=$(sed -n 's/^tarvik-diagnose-sim: \[[0-9]*\.[0-9]*\] //p' "$silent_log")
expected_events="adapter present at start: *
device installation settled: diagnose run asked
diagnose run: opening *
failed: GetSysRunStatus:Read(258)"
# shellcheck disable=SC2053
[[ "$events" == $expected_events ]] || fail "--verbose wrote: $events"
# Closing the window is an ordinary end: exit 0, and under LeakSanitizer no leak either (the
# simulated adapter, kept until the process ends, must count as reachable).
click "$(wait_window "Tarvik Manager")" 977 14
wait_exit "$silent"; [ "$E2E_EXIT" -eq 0 ] || fail "closing the main window ended with $E2E_EXIT"
echo "ok"
