# Shared helpers for the end-to-end tests: they start the real programs on an X display (CTest
# runs each script on an X server of its own through with-xvfb.sh) and drive them with xdotool
# like a person would.
#
# Every wait has an upper bound and fails the test with a message when it runs out; nothing
# sleeps and hopes.

set -euo pipefail

fail() {
    echo "FAIL: $*" >&2
    for log in "$E2E_TMP"/*.log; do
        [ -f "$log" ] || continue
        echo "--- $log" >&2
        cat "$log" >&2
    done
    exit 1
}

# Usage of every test script: <script> <folder of the programs> <folder for screenshots>
E2E_BIN=${1:?the folder of the programs}
E2E_ARTIFACTS=${2:?a folder for screenshots}
mkdir -p "$E2E_ARTIFACTS"

# Runs in a fresh temporary directory with a private runtime directory (the single-instance lock
# lives there), removed on exit along with any program still running.
E2E_TMP=$(mktemp -d)
export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Qt's own settings (the file dialog's last folder) stay in the test's folder too.
export XDG_CONFIG_HOME="$E2E_TMP/config"
E2E_PIDS=()
cleanup() {
    for pid in "${E2E_PIDS[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
    rm -rf "$E2E_TMP"
}
trap cleanup EXIT

# start_program VAR PROGRAM [ARGS...]: starts the program in the background, its output in
# $E2E_TMP/<name>.log, and stores its pid in VAR and the log's path in VAR_log.
start_program() {
    local var=$1
    shift
    local log
    log="$E2E_TMP/$(basename "$1")-$RANDOM.log"
    "$@" >"$log" 2>&1 &
    local pid=$!
    E2E_PIDS+=("$pid")
    printf -v "$var" '%s' "$pid"
    printf -v "${var}_log" '%s' "$log"
    echo "started $* as $pid (log $log)" >&2
}

# wait_window TITLE [SECONDS]: prints the id of the visible window whose title is exactly TITLE.
wait_window() {
    local title=$1 limit=${2:-20} id
    local deadline=$((SECONDS + limit))
    while ((SECONDS < deadline)); do
        id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    fail "no window titled '$title' within ${limit}s"
}

# wait_next_window TITLE OLD [SECONDS]: the id of a visible window titled TITLE other than OLD
# (the box that follows another box of the same title).
wait_next_window() {
    local title=$1 old=$2 limit=${3:-20} id
    local deadline=$((SECONDS + limit))
    while ((SECONDS < deadline)); do
        for id in $(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null || true); do
            if [ "$id" != "$old" ]; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.1
    done
    fail "no further window titled '$title' within ${limit}s"
}

# wait_no_window TITLE [SECONDS]: waits until no visible window has that title.
wait_no_window() {
    local title=$1 limit=${2:-20}
    local deadline=$((SECONDS + limit))
    while ((SECONDS < deadline)); do
        if ! xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1; then return 0; fi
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

# window_count TITLE: how many visible windows have exactly that title.
window_count() {
    xdotool search --onlyvisible --name "^${1}\$" 2>/dev/null | wc -l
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

# key WINDOW KEYS...: focuses the window and types the keys (xdotool key names).
key() {
    local id=$1
    shift
    xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
    xdotool key --clearmodifiers "$@"
}

# type_text WINDOW TEXT: focuses the window and types the text.
type_text() {
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    xdotool type --delay 20 "$2"
}

# click WINDOW X Y: a left click at window coordinates.
click() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
}

# screenshot WINDOW FILE: keeps a picture of the window for review.
screenshot() {
    import -window "$1" "$2"
}
