#!/usr/bin/env bash
# Pulling the adapter out changes nothing visible with the shipped layout. The background is set
# again without its corner setting, stretched whole instead of in nine pieces: a few pixels of the
# smooth gradient may round differently, hence the small colour tolerance of the comparison.
source "$(dirname "$0")/lib.sh"

# The installation stays pending until after the unplug, so no diagnose run starts.
export TARVIK_SIM_SCENARIO
TARVIK_SIM_SCENARIO=$(scenario unplug '{"install_pending_ms": 600000, "unplug_after_ms": 3000}')
start_program program "$E2E_BIN/tarvik-diagnose-sim"
main=$(wait_window "Tarvik Manager")
# Move the pointer away so no hover state differs between the two pictures.
xdotool mousemove 0 0
sleep 1
screenshot "$main" "$E2E_TMP/before.png"
# The unplug happens 3 s after start; wait well past it.
still_running "$program" 4
screenshot "$main" "$E2E_TMP/after.png"
cp "$E2E_TMP/after.png" "$E2E_ARTIFACTS/after_unplug.png"
differing=$(compare -metric AE -fuzz 2% "$E2E_TMP/before.png" "$E2E_TMP/after.png" null: 2>&1 || true)
[ "$differing" = "0" ] || fail "unplugging changed $differing pixels"
echo "ok"
