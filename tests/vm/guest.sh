#!/bin/bash
# The guest's side of `make test-vm`, started by init as the guest's first process once the root
# is in place: it loads the USB and HID modules, starts udevd and runs the cases (cases.sh) on an
# X server of its own. The verdict goes to the run's folder; the host reads it after the guest
# has powered off.
#   guest.sh RUN_FOLDER   (RUN_FOLDER/guest.env names the source tree and the programs)
run=${1:?the run folder}
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8
# The console is a terminal: keep udevadm and the like from waiting in a pager.
export TERM=dumb SYSTEMD_PAGER= PAGER=cat
# shellcheck source=/dev/null
source "$run/guest.env"

# Everything printed goes to the serial console, which the host keeps as the run's log.
exec >/dev/console 2>&1

finish() {
    echo "$1" >"$run/verdict"
    sync
    echo "vm-verdict: $1"
    busybox poweroff -f
}

# phase NAME: marks the start of a phase on the console, where the host looks for it when the
# guest runs out of time.
phase() {
    echo "vm-phase: $1 (at $(cut -d' ' -f1 /proc/uptime) s)"
}

phase "guest up"

phase "modules"
for module in configfs libcomposite usb_f_hid dummy_hcd usbhid hid-generic; do
    modprobe "$module" || finish "fail: modprobe $module"
done

# The tool's udev rule is not installed yet: the first case installs it.
phase "udevd"
/usr/lib/systemd/systemd-udevd --daemon || finish "fail: systemd-udevd did not start"
udevadm control --ping --timeout=60 || finish "fail: udevd does not answer"

# Qt looks for the save dialog's icons file by file through the icon themes when a theme's icon
# cache is out of date (packages that add icons leave it so until the next cache update); over
# 9p that takes a minute and more. The dialog's icons are no part of what is tested here.
mount -t tmpfs -o ro,size=64k no-icons /usr/share/icons || finish "fail: hiding the icon themes"

if bash "$SOURCE/tests/e2e/with-xvfb.sh" bash "$SOURCE/tests/vm/cases.sh" "$BIN" "$run/artifacts"; then
    finish pass
elif [ -f "$run/artifacts/failed" ]; then
    finish "fail: failed cases: $(cat "$run/artifacts/failed")"
else
    finish "fail: the cases could not run"
fi
