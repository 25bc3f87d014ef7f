#!/usr/bin/env bash
# The programs' command line, without any X server: --help and --version work without a display,
# an unknown option or argument gives the usage on stderr and exit 2, and a window system that
# cannot be started (no display, a display nobody answers, a missing platform plugin) gives one
# line on stderr and exit 1 instead of Qt's abort.
source "$(dirname "$0")/lib.sh"
version=${3:?the project version}

# run NAME EXPECTED_EXIT [env assignments...] -- PROGRAM [ARGS...]: runs the program without a
# display and keeps its stdout and stderr in $E2E_TMP/NAME.out and NAME.err.
run() {
    local name=$1 expected=$2
    shift 2
    local assignments=()
    while [ "$1" != "--" ]; do assignments+=("$1"); shift; done
    shift
    local status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${assignments[@]}" "$@" \
        >"$E2E_TMP/$name.out" 2>"$E2E_TMP/$name.err" </dev/null || status=$?
    [ "$status" -eq "$expected" ] ||
        fail "$name: exit $status, expected $expected; stderr: $(cat "$E2E_TMP/$name.err")"
}
lines() { wc -l <"$E2E_TMP/$1"; }

product=$E2E_BIN/tarvik-diagnose
sim=$E2E_BIN/tarvik-diagnose-sim

for option in --help -h; do
    run "help$option" 0 -- "$product" "$option"
    grep -q '^Usage: .*tarvik-diagnose \[options\]' "$E2E_TMP/help$option.out" || fail "$option: no usage"
    grep -q -- '--verbose' "$E2E_TMP/help$option.out" || fail "$option: --verbose not listed"
    [ ! -s "$E2E_TMP/help$option.err" ] || fail "$option wrote to stderr"
done

run version 0 -- "$product" --version
[ "$(cat "$E2E_TMP/version.out")" = "tarvik-diagnose $version
diagnose firmware: none" ] || fail "--version said: $(cat "$E2E_TMP/version.out")"
# The simulated program carries the stand-in and needs no scenario for --version.
run sim-version 0 -- "$sim" --version
[ "$(cat "$E2E_TMP/sim-version.out")" = "tarvik-diagnose-sim $version
diagnose firmware: 1.1.0 (test stand-in)" ] || fail "the simulated --version said: $(cat "$E2E_TMP/sim-version.out")"
# The terminal programs say it the same way.
run cli-version 0 -- "$E2E_BIN/tarvik-diagnose-cli" --version
[ "$(cat "$E2E_TMP/cli-version.out")" = "tarvik-diagnose-cli $version
diagnose firmware: none" ] || fail "the terminal program's --version said: $(cat "$E2E_TMP/cli-version.out")"
run cli-sim-version 0 -- "$E2E_BIN/tarvik-diagnose-cli-sim" --version
[ "$(cat "$E2E_TMP/cli-sim-version.out")" = "tarvik-diagnose-cli-sim $version
diagnose firmware: 1.1.0 (test stand-in)" ] || fail "the simulated terminal program's --version said: $(cat "$E2E_TMP/cli-sim-version.out")"

run unknown 2 -- "$product" --bogus
[ "$(head -n 1 "$E2E_TMP/unknown.err")" = "tarvik-diagnose: Unknown option 'bogus'." ] ||
    fail "unknown option: $(head -n 1 "$E2E_TMP/unknown.err")"
grep -q '^Usage: ' "$E2E_TMP/unknown.err" || fail "unknown option: no usage on stderr"
[ ! -s "$E2E_TMP/unknown.out" ] || fail "unknown option wrote to stdout"
run argument 2 -- "$product" report.txt
[ "$(head -n 1 "$E2E_TMP/argument.err")" = "tarvik-diagnose: unexpected argument 'report.txt'." ] ||
    fail "argument: $(head -n 1 "$E2E_TMP/argument.err")"

# A display number no server has: its socket is absent.
dead=4711
while [ -e "/tmp/.X11-unix/X$dead" ]; do dead=$((dead + 1)); done
while read -r name env expected; do
    run "$name" 1 "$env" -- "$product"
    [ "$(lines "$name.err")" -eq 1 ] || fail "$name: not one line on stderr: $(cat "$E2E_TMP/$name.err")"
    [ "$(cat "$E2E_TMP/$name.err")" = "tarvik-diagnose: $expected" ] ||
        fail "$name: stderr said: $(cat "$E2E_TMP/$name.err")"
done <<EOF2
no-display    NOTHING=set               cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are unset); start it in a desktop session
dead-display  DISPLAY=:$dead            cannot open a window: the display ":$dead" does not answer
no-plugin     QT_QPA_PLATFORM=nosuch    cannot open a window: the Qt platform plugin "nosuch" is not installed
EOF2

# The simulated program starts its window system the same way.
run sim-no-display 1 TARVIK_SIM_SCENARIO="$(scenario quiet '{"plugged": false}')" -- "$sim"
[ "$(lines sim-no-display.err)" -eq 1 ] || fail "simulated program: $(cat "$E2E_TMP/sim-no-display.err")"
echo "ok"
