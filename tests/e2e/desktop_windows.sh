#!/usr/bin/env bash
# The windows on a real desktop (run by with-desktop.sh on a bare X server, under openbox and
# under sway), with the facts read from the X server or the compositor, not from the program:
#   every window carries the icon; the boxes and the progress dialog are dialogs of the main
#   window, modal to it and out of task lists; the main window belongs to the desktop entry;
#   a click on the main window leaves the box above it and the box keeps the keys;
#   the desktop's close of the main window while a box is open does nothing;
#   Tab + Space answers Yes;
#   during the firmware write Escape and the desktop's close do nothing, and the upgrade ends in
#   "Upgrade successfully!" with the flash exact;
#   at scale factor 2 on the 1280 x 1024 screen the main window fits and its close button works.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/desktop.sh"

firmware=${TARVIK_E2E_STANDIN_FIRMWARE:?the stand-in firmware file}
desktop_entry=${TARVIK_E2E_DESKTOP_ENTRY:?the desktop entry}
shots=$E2E_ARTIFACTS/$E2E_DESKTOP
mkdir -p "$shots"
x11=true
[ "$E2E_DESKTOP" = sway ] && x11=false

# The facts every owned dialog shows: transient for the main window, modal, a dialog, out of
# task lists and pagers, with the icon.
check_dialog() {
    local id=$1 main=$2 what=$3
    if $x11; then
        x_prop "$id" WM_TRANSIENT_FOR | grep -qi "window id # $(printf '0x%x' "$main")\$" ||
            fail "$what is not transient for the main window: $(x_prop "$id" WM_TRANSIENT_FOR)"
        x_prop "$id" _NET_WM_WINDOW_TYPE | grep -q '_NET_WM_WINDOW_TYPE_DIALOG' ||
            fail "$what is no dialog: $(x_prop "$id" _NET_WM_WINDOW_TYPE)"
        local state
        state=$(x_prop "$id" _NET_WM_STATE)
        for s in _NET_WM_STATE_MODAL _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_SKIP_PAGER; do
            grep -q "$s" <<<"$state" || fail "$what lacks $s: $state"
        done
        x_prop "$id" _NET_WM_ICON | grep -q 'Icon (64 x 64)' || fail "$what carries no icon"
    else
        # sway floats a toplevel that has a parent above the tiled ones.
        [ "$(sway_query floating "$id")" = yes ] || fail "$what is not a floating dialog"
    fi
}

# --- A box over the main window. 6 ms per exchange keep the progress dialog up for about ten
# seconds.
erased=$(printf 'FF%.0s' $(seq 64))
export TARVIK_SIM_SCENARIO TARVIK_SIM_FLASH_DUMP
TARVIK_SIM_SCENARIO=$(scenario outdated "{\"mode\": 1, \"config_block\": \"$erased\", \"latency_ms\": 6}")
TARVIK_SIM_FLASH_DUMP="$E2E_TMP/upgraded.flash"
start_program upgrader "$E2E_BIN/tarvik-diagnose-sim"
main=$(d_wait_window "Tarvik Manager")
notice=$(d_wait_window "MessageBoxDlg")
sleep 0.5  # the window manager places and stacks the box
d_screenshot "$shots/notice_over_main.png"
d_screenshot "$shots/notice.png" "$notice"
check_dialog "$notice" "$main" "the notice"
if $x11; then
    x_prop "$main" _NET_WM_ICON | grep -q 'Icon (64 x 64)' || fail "the main window carries no icon"
    x_prop "$main" WM_TRANSIENT_FOR | grep -q 'window id' && fail "the main window is transient"
fi

# A click on the main window, away from the box: the box stays above it, and its keys still go
# to the box (Escape answers the notice with 1, which goes on to the question).
read -r bx by bw bh < <(d_geometry "$notice")
d_click "$main" 60 $((by + bh + 60))
sleep 0.5
if $x11; then
    if [ "$E2E_DESKTOP" = openbox ]; then
        stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | tr -d ',' | tr ' ' '\n' | grep '^0x' || true)
        order=$(grep -n -x -i -e "$(printf '0x%x' "$main")" -e "$(printf '0x%x' "$notice")" <<<"$stacking" |
            cut -d: -f2 | tr '\n' ' ')
        [ "$order" = "$(printf '0x%x 0x%x ' "$main" "$notice")" ] ||
            fail "the main window rose above the box: stacking $order"
    fi
fi
d_screenshot "$shots/after_click_on_main.png"
if $x11; then
    [ "$(d_focused)" = "$notice" ] || fail "the keyboard focus is not on the box after the click ($(d_focused))"
else
    # The program asks for the box's activation; sway's default policy turns that into an
    # attention flag rather than a focus change, and the user then clicks the box.
    [ "$(d_focused)" = "$notice" ] || [ "$(sway_query urgent "$notice")" = yes ] ||
        fail "the box was neither activated nor flagged after the click on the main window"
    [ "$(sway_query floating "$notice")" = yes ] || fail "the box is no longer above the main window"
    d_click "$notice" 225 80
fi
d_keys Escape
question=$(d_wait_next_window "MessageBoxDlg" "$notice")
check_dialog "$question" "$main" "the question"

# The desktop's close of the main window while the box is open does nothing.
d_close "$main"
sleep 1
d_exists "$main" || fail "the main window closed under the box"
d_exists "$question" || fail "the box went with the main window's close"
still_running "$upgrader" 1
d_screenshot "$shots/question_after_closing_main.png"

# Tab + Space answers Yes.
[ "$(d_focused)" = "$question" ] || fail "the keyboard focus is not on the question ($(d_focused))"
d_keys Tab
d_screenshot "$shots/question_yes_focused.png" "$question"
d_keys space
progress=$(d_wait_window "ProgressDlg")
check_dialog "$progress" "$main" "the progress dialog"
d_screenshot "$shots/progress.png"

# During the write neither Escape nor the desktop's close ends the dialog.
d_keys Escape
d_close "$progress"
sleep 0.3
d_exists "$progress" || fail "the progress dialog ended during the write$(
    [ "$(d_count MessageBoxDlg)" -gt 0 ] && echo " (or the write was over before the keys came)")"
done_box=$(d_wait_next_window "MessageBoxDlg" "$question" 120)
d_screenshot "$shots/upgraded.png" "$done_box"
[ "$(d_count "ProgressDlg")" -eq 0 ] || fail "the progress dialog is still open"
d_click "$done_box" 225 158
wait_exit "$upgrader"; [ "$E2E_EXIT" -eq 0 ] || fail "the upgrade did not end with 0"
size=$(stat -c %s "$firmware")
[ "$(xxd -p -s $((0xC000)) -l "$size" "$TARVIK_SIM_FLASH_DUMP" | tr -d '\n')" = "$(xxd -p "$firmware" | tr -d '\n')" ] ||
    fail "the firmware is not at 0x0800C000"
[ "$(xxd -p -s $((0x1FFC0)) -l 8 "$TARVIK_SIM_FLASH_DUMP")" = "5501010000c00008" ] ||
    fail "the configuration block is not 1.1.0"

# --- The product: tied to its desktop entry; at scale factor 2 it fits the screen and its close
# button, where the screen shows it, ends it.
start_program product env QT_SCALE_FACTOR=2 "$E2E_BIN/tarvik-diagnose"
main=$(d_wait_window "Tarvik Manager")
# The window is held to the screen once it is shown: its geometry is read, and the close button
# clicked, when two readings 0.5 s apart agree (a slow start, under ASan on a loaded machine,
# still resizes it after the first look).
geometry="" previous=""
for _ in $(seq 1 20); do
    geometry=$(d_geometry "$main")
    [ "$geometry" = "$previous" ] && break
    previous=$geometry
    sleep 0.5
done
d_screenshot "$shots/main_at_scale_2.png"
read -r x y w h <<<"$geometry"
((x >= 0 && y >= 0 && x + w <= 1280 && y + h <= 1024)) || fail "the main window ($x $y $w $h) leaves the screen"
if $x11; then
    wm_class=$(grep '^StartupWMClass=' "$desktop_entry" | cut -d= -f2)
    x_prop "$main" WM_CLASS | grep -q "\"$wm_class\"\$" ||
        fail "WM_CLASS $(x_prop "$main" WM_CLASS) does not match StartupWMClass=$wm_class"
else
    [ "$(sway_query app_id "$main")" = "$(basename "$desktop_entry" .desktop)" ] ||
        fail "the app id $(sway_query app_id "$main") is not the desktop entry's"
fi
# The close button: 45 x 29 at the top right, twice that in screen pixels.
d_click "$main" $((w - 45)) 29
wait_exit "$product"; [ "$E2E_EXIT" -eq 0 ] || fail "the close button at scale 2 did not end the program with 0"
echo "ok"
