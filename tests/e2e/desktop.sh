# Helpers for tests that run on every kind of desktop (with-desktop.sh): the same steps through
# xdotool and the X server's properties on X11, through swaymsg, the virtual pointer and wtype
# under sway. Sourced after lib.sh. A window is named by what the desktop calls it: an X window
# id, or a sway container id.

# d_windows TITLE: the ids of the visible windows titled exactly TITLE, one a line.
d_windows() {
    if [ "$E2E_DESKTOP" = sway ]; then
        sway_query windows "$1"
    else
        xdotool search --onlyvisible --name "^${1}\$" 2>/dev/null || true
    fi
}

# sway_query WHAT ARGS: reads the compositor's tree (swaymsg) and prints what is asked:
#   windows TITLE   ids of the windows with that title
#   rect ID         x y width height, in output pixels
#   floating ID     "yes" for a floating (dialog) window, "no" for a tiled one
#   focused         the id of the window with the keyboard focus
#   app_id ID       the window's application id
#   urgent ID       "yes" when the window asks for attention (an activation the compositor's
#                   policy turned into a flag)
sway_query() {
    swaymsg -t get_tree | python3 -c '
import json, sys
what, arg = sys.argv[1], (sys.argv[2] if len(sys.argv) > 2 else "")
def walk(node, floating=False):
    yield node, floating
    for child in node.get("nodes", []):
        yield from walk(child, floating)
    for child in node.get("floating_nodes", []):
        yield from walk(child, True)
views = [(n, f) for n, f in walk(json.load(sys.stdin)) if n.get("pid")]
for n, f in views:
    if what == "windows" and n.get("name") == arg and n.get("visible"):
        print(n["id"])
    elif what == "focused" and n.get("focused"):
        print(n["id"])
    elif str(n["id"]) == arg:
        r = n["rect"]
        print({"rect": "%d %d %d %d" % (r["x"], r["y"], r["width"], r["height"]),
               "floating": "yes" if f else "no", "app_id": n.get("app_id"),
               "urgent": "yes" if n.get("urgent") else "no"}[what])
' "$@"
}

d_wait_window() {
    local title=$1 limit=${2:-20} id
    local deadline=$((SECONDS + limit))
    while ((SECONDS < deadline)); do
        id=$(d_windows "$title" | head -n 1)
        if [ -n "$id" ]; then echo "$id"; return 0; fi
        sleep 0.1
    done
    fail "no window titled '$title' within ${limit}s"
}

d_wait_next_window() {
    local title=$1 old=$2 limit=${3:-20} id
    local deadline=$((SECONDS + limit))
    while ((SECONDS < deadline)); do
        for id in $(d_windows "$title"); do
            if [ "$id" != "$old" ]; then echo "$id"; return 0; fi
        done
        sleep 0.1
    done
    fail "no further window titled '$title' within ${limit}s"
}

d_count() { d_windows "$1" | grep -c . || true; }

# d_exists ID: whether the window is still there (and visible).
d_exists() {
    if [ "$E2E_DESKTOP" = sway ]; then
        [ -n "$(sway_query rect "$1")" ]
    else
        xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
    fi
}

# d_geometry ID: x y width height of the window on the screen.
d_geometry() {
    if [ "$E2E_DESKTOP" = sway ]; then
        sway_query rect "$1"
    else
        xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                                  /^ *Width/ {w=$NF} /^ *Height/ {h=$NF} END {print x, y, w, h}'
    fi
}

# d_click ID X Y: a left click at window coordinates, through the desktop's own pointer.
d_click() {
    local x y w h
    read -r x y w h < <(d_geometry "$1")
    if [ "$E2E_DESKTOP" = sway ]; then
        local before
        before=$(wc -l <"$WL_POINTER_OUT")
        echo "click $((x + $2)) $((y + $3))" >"$WL_POINTER"
        local deadline=$((SECONDS + 20))
        while (($(wc -l <"$WL_POINTER_OUT") <= before)); do
            ((SECONDS < deadline)) || fail "the virtual pointer did not answer"
            sleep 0.05
        done
    else
        xdotool mousemove "$((x + $2))" "$((y + $3))" click 1
    fi
}

# d_keys KEYS...: types keys (xdotool names: Tab, shift+Tab, space, Return, Escape) into whatever
# window has the keyboard focus now; nothing picks the window first.
d_keys() {
    local k
    for k in "$@"; do
        if [ "$E2E_DESKTOP" = sway ]; then
            case "$k" in
            shift+*) wtype -M shift -k "${k#shift+}" -m shift ;;
            *) wtype -k "$k" ;;
            esac
        else
            xdotool key "$k"
        fi
        sleep 0.2
    done
}

# d_focused: the id of the window with the keyboard focus.
d_focused() {
    if [ "$E2E_DESKTOP" = sway ]; then
        sway_query focused
    else
        printf '%d\n' "$(xdotool getwindowfocus)"
    fi
}

# d_close ID: the desktop's own close of a window (its close button, a task list's "Close").
d_close() {
    if [ "$E2E_DESKTOP" = sway ]; then
        swaymsg "[con_id=$1] kill" >/dev/null
    else
        python3 "$(dirname "${BASH_SOURCE[0]}")/x_close.py" "$1"
    fi
}

# d_screenshot FILE [ID]: the whole screen, or one window.
d_screenshot() {
    if [ "$E2E_DESKTOP" = sway ]; then
        if [ -n "${2:-}" ]; then
            local x y w h
            read -r x y w h < <(d_geometry "$2")
            grim -l 1 -g "$x,$y ${w}x$h" "$1"
        else
            grim -l 1 "$1"
        fi
    else
        import -window "${2:-root}" "$1"
    fi
}

# x_prop ID PROPERTY: the property as the X server holds it.
x_prop() { xprop -id "$1" "$2" 2>/dev/null || true; }
