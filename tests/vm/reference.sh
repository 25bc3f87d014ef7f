#!/usr/bin/env bash
# reference.sh PROGRAMS REFERENCES: pictures of the boxes the guest's cases expect, each shown by
# the product's own message box probe with the expected title and text, taken on the host before
# the boot (the guest draws with the same programs, fonts and X server).
source "$(dirname "$0")/../e2e/lib.sh"
export QT_QPA_PLATFORM=xcb

usb_error="Please ensure your Tarvik is firmly connected to PC."$'\n\n'

# reference NAME TITLE TEXT
reference() {
    local probe box
    start_program probe "$E2E_BIN/message_box_probe" "$2" "$3"
    box=$(wait_window "MessageBoxDlg" 60)
    # No hover state may differ between this picture and the guest's: the pointer goes to a
    # corner that no window covers, there as here.
    xdotool mousemove 1279 1023
    sleep 0.5
    screenshot "$box" "$E2E_ARTIFACTS/$1.png"
    kill "$probe"
    wait "$probe" || true
}

reference usb_error_read_258 "USB Error" "${usb_error}GetSysRunStatus:Read(258)"
reference saved "Save" "Save Successfully!"
reference notice "Error" "Need to upgrade firmware to use this Tools!"
reference upgraded "Upgrade Firmware" $'\nUpgrade successfully!'
reference no_firmware "Upgrade Firmware" $'\nOpen Firmware File Fail!'
