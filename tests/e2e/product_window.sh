#!/usr/bin/env bash
# The product's main window: it appears with its title; a second copy warns and ends with 0 while
# the first keeps running; the simulated program runs beside it (a lock of its own); Escape does
# not close the main window; the close button and Alt+F4 end the program with 0.
source "$(dirname "$0")/lib.sh"

start_program first "$E2E_BIN/tarvik-diagnose"
main=$(wait_window "Tarvik Manager")
screenshot "$main" "$E2E_ARTIFACTS/main_window.png"

start_program second "$E2E_BIN/tarvik-diagnose"
box=$(wait_window "MessageBoxDlg")
screenshot "$box" "$E2E_ARTIFACTS/already_running.png"
[ "$(window_count "Tarvik Manager")" -eq 1 ] || fail "the second copy showed a main window"
key "$box" Return
# Enter with no button focused does nothing; the OK button answers.
still_running "$second" 1
click "$box" 225 158
wait_exit "$second"; [ "$E2E_EXIT" -eq 0 ] || fail "the second copy did not end with 0"
still_running "$first" 1

export TARVIK_SIM_SCENARIO
TARVIK_SIM_SCENARIO=$(scenario unplugged '{"plugged": false}')
start_program sim "$E2E_BIN/tarvik-diagnose-sim"
deadline=$((SECONDS + 20))
while [ "$(window_count "Tarvik Manager")" -lt 2 ]; do
    ((SECONDS < deadline)) || fail "the simulated program showed no main window beside the product"
    sleep 0.1
done
[ "$(window_count "MessageBoxDlg")" -eq 0 ] || fail "the simulated program was refused"
kill "$sim"
wait_exit "$sim"

key "$main" Escape
still_running "$first" 1
[ "$(window_count "Tarvik Manager")" -eq 1 ] || fail "Escape closed the main window"

click "$main" 977 14
wait_exit "$first"; [ "$E2E_EXIT" -eq 0 ] || fail "the close button did not end the program with 0"

start_program third "$E2E_BIN/tarvik-diagnose"
main=$(wait_window "Tarvik Manager")
key "$main" alt+F4
wait_exit "$third"; [ "$E2E_EXIT" -eq 0 ] || fail "Alt+F4 did not end the program with 0"
echo "ok"
