#!/usr/bin/env bash
# reference.sh PROGRAMS REFERENCES: pictures of the boxes the guest's cases expect, taken from the
# simulated program on the host, which shows the same box for the same adapter behaviour.
#   usb_error_read_258.png   "USB Error" for an adapter that does not answer GetSysRunStatus
source "$(dirname "$0")/../e2e/lib.sh"
export QT_QPA_PLATFORM=xcb

export TARVIK_SIM_SCENARIO
TARVIK_SIM_SCENARIO=$(scenario silent '{"faults": [{"exchange": 1, "kind": "no_answer"}]}')
start_program silent "$E2E_BIN/tarvik-diagnose-sim"
box=$(wait_window "MessageBoxDlg" 60)
# No hover state may differ between this picture and the guest's.
xdotool mousemove 0 0
sleep 0.5
screenshot "$box" "$E2E_ARTIFACTS/usb_error_read_258.png"
kill "$silent"
wait "$silent" || true
