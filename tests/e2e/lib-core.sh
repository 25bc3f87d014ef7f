# shellcheck shell=bash
# The part of the end-to-end helpers that does not depend on the window system, shared by the
# Linux scripts (tests/e2e/lib.sh: X11 through xdotool) and the Wine ones
# (tests/windows/wine-e2e-lib.sh: Wine's desktop through wine-windows.exe). Each of those two
# sources this file first and then defines the window helpers of its own system, with the same
# names and arguments: start_program, wait_window, wait_next_window, window_count, key,
# type_text, click, screenshot.
#
# Every wait has an upper bound and fails the test with a message when it runs out; nothing
# sleeps and hopes.

set -euo pipefail

# fail MESSAGE: ends the test with the message and the logs of the programs it started, then
# whatever the window system's part adds (e2e_failure_details, when it defines one).
fail() {
    echo "FAIL: $*" >&2
    for log in "${E2E_TMP:-/nonexistent}"/*.log; do
        [ -f "$log" ] || continue
        echo "--- $log" >&2
        cat "$log" >&2
    done
    if declare -F e2e_failure_details >/dev/null; then e2e_failure_details; fi
    exit 1
}

# The processes start_program started, for the cleanup.
E2E_PIDS=()

# e2e_program_started VAR PID LOG WHAT: records a program start_program started in the
# background: its pid in VAR, its log's path in VAR_log.
e2e_program_started() {
    E2E_PIDS+=("$2")
    printf -v "$1" '%s' "$2"
    printf -v "${1}_log" '%s' "$3"
    echo "started $4 as $2 (log $3)" >&2
}

# wait_no_window TITLE [SECONDS]: waits until no visible window has that title.
wait_no_window() {
    local title=$1 limit=${2:-20}
    local deadline=$((SECONDS + limit))
    while ((SECONDS < deadline)); do
        [ "$(window_count "$title")" -eq 0 ] && return 0
        sleep 0.1
    done
    fail "window '$title' still there after ${limit}s"
}

# scenario NAME JSON: writes a scenario file and prints its path.
scenario() {
    local file="$E2E_TMP/$1.json"
    printf '%s\n' "$2" >"$file"
    echo "$file"
}

# wait_exit PID [SECONDS]: waits for the program to end and sets E2E_EXIT to its exit code. It
# runs in this shell, not in a subshell: only the shell that started the program can wait for it.
E2E_EXIT=
wait_exit() {
    local pid=$1 limit=${2:-20}
    local deadline=$((SECONDS + limit))
    while ((SECONDS < deadline)); do
        if ! kill -0 "$pid" 2>/dev/null; then
            E2E_EXIT=0
            wait "$pid" || E2E_EXIT=$?
            return 0
        fi
        sleep 0.1
    done
    fail "process $pid still running after ${limit}s"
}

# still_running PID SECONDS: fails if the program ends within SECONDS.
still_running() {
    local pid=$1 limit=$2
    local deadline=$((SECONDS + limit))
    while ((SECONDS < deadline)); do
        kill -0 "$pid" 2>/dev/null || fail "process $pid ended"
        sleep 0.1
    done
}
