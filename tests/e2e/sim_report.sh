#!/usr/bin/env bash
# The main road on the simulated adapter: the save dialog offers the default name, the report is
# exactly the information block followed by the enumeration data, "Save Successfully!" and exit 0;
# a name typed without extension gets ".txt"; Cancel writes nothing, shows no box and ends with 0.
source "$(dirname "$0")/lib.sh"

# A known information block and 1,000 bytes of enumeration data, as hex digits.
info=$(python3 -c 'print("".join("%02X" % ((i * 7 + 3) & 0xFF) for i in range(64)))')
data=$(python3 -c 'print("".join("%02X" % ((i * 31 + 11) & 0xFF) for i in range(1000)))')
expected="$E2E_TMP/expected.bin"
printf '%s%s' "$info" "$data" | xxd -r -p >"$expected"
[ "$(stat -c %s "$expected")" -eq 1064 ] || fail "expected report not built"

export TARVIK_SIM_SCENARIO
TARVIK_SIM_SCENARIO=$(scenario report "{\"mode\": 5, \"info_block\": \"$info\", \"enum_data\": \"$data\"}")
out="$E2E_TMP/out"
mkdir -p "$out"

# Saved under a typed path.
start_program saver "$E2E_BIN/tarvik-diagnose-sim"
dialog=$(wait_window "Save To")
screenshot "$dialog" "$E2E_ARTIFACTS/save_dialog.png"
name=$(xdotool getwindowname "$dialog")
[ "$name" = "Save To" ] || fail "the dialog is titled '$name'"
type_text "$dialog" "$out/report.txt"
accept_save_dialog "$dialog"
box=$(wait_window "MessageBoxDlg")
screenshot "$box" "$E2E_ARTIFACTS/save_successfully.png"
click "$box" 225 158
wait_exit "$saver"; [ "$E2E_EXIT" -eq 0 ] || fail "saving did not end the program with 0"
cmp "$expected" "$out/report.txt" || fail "the report is not block + data"

# A name without extension gets ".txt".
start_program noext "$E2E_BIN/tarvik-diagnose-sim"
dialog=$(wait_window "Save To")
type_text "$dialog" "$out/plain"
accept_save_dialog "$dialog"
box=$(wait_window "MessageBoxDlg")
click "$box" 225 158
wait_exit "$noext"; [ "$E2E_EXIT" -eq 0 ] || fail "saving without extension did not end with 0"
cmp "$expected" "$out/plain.txt" || fail "no report at plain.txt"
[ ! -e "$out/plain" ] || fail "a file without the extension was written"

# Cancel: no file, no box, exit 0.
before=$(ls "$out" | wc -l)
start_program canceller "$E2E_BIN/tarvik-diagnose-sim"
dialog=$(wait_window "Save To")
key "$dialog" Escape
wait_exit "$canceller"; [ "$E2E_EXIT" -eq 0 ] || fail "cancelling did not end the program with 0"
[ "$(ls "$out" | wc -l)" -eq "$before" ] || fail "cancelling wrote a file"
echo "ok"
