# A USB device made by the guest's own kernel: a configfs gadget on dummy_hcd, whose host side
# enumerates it like a device on a real port (usb device, hid device, hidraw node, uevents).
# Sourced by the guest's scripts.
#
#   gadget_make           the device 0E3A:B370 with two HID functions: "adapter", the adapter's
#                         command interface (/dev/hidg0), and "keyboard", a boot keyboard
#                         (/dev/hidg1)
#   gadget_use NAME...    the functions the device offers, in this interface order (unplugged)
#   gadget_bind           plugs it in, not yet usable: the gadget side's nodes are there, the host
#                         side has seen a USB device but not set it up (not authorized), so
#                         whatever answers on /dev/hidg0 can be started before the host may talk
#   gadget_connect        lets the host set it up: waits for the host side's hidraw node(s)
#   gadget_plug           both at once
#   gadget_unplug         pulls it out: waits until the host side's nodes are gone
#   gadget_node NAME      the host side's hidraw node of a function

GADGET=/sys/kernel/config/usb_gadget/tarvik
GADGET_UDC=dummy_udc.0

# The adapter's command interface: vendor usage page 0xFF00, one 64-byte input and one 64-byte
# output report, no report ID.
ADAPTER_REPORT_DESC='\x06\x00\xff\x09\x01\xa1\x01\x15\x00\x26\xff\x00\x75\x08\x95\x40\x09\x01\x81\x02\x95\x40\x09\x01\x91\x02\xc0'
# A boot keyboard: modifiers, a reserved byte, six key codes in; five LEDs out.
KEYBOARD_REPORT_DESC='\x05\x01\x09\x06\xa1\x01\x05\x07\x19\xe0\x29\xe7\x15\x00\x25\x01\x75\x01\x95\x08\x81\x02\x95\x01\x75\x08\x81\x01\x95\x05\x75\x01\x05\x08\x19\x01\x29\x05\x91\x02\x95\x01\x75\x03\x91\x01\x95\x06\x75\x08\x15\x00\x25\x65\x05\x07\x19\x00\x29\x65\x81\x00\xc0'

gadget_fail() {
    echo "gadget: $*" >&2
    exit 1
}

# gadget_function NAME PROTOCOL SUBCLASS LENGTH DESCRIPTOR
gadget_function() {
    local dir="$GADGET/functions/hid.$1"
    mkdir "$dir"
    echo "$2" >"$dir/protocol"
    echo "$3" >"$dir/subclass"
    echo "$4" >"$dir/report_length"
    printf "$5" >"$dir/report_desc"
}

gadget_make() {
    mountpoint -q /sys/kernel/config || mount -t configfs configfs /sys/kernel/config
    # New devices wait for authorization (gadget_connect) before the host sets them up.
    local hub
    for hub in /sys/bus/usb/devices/usb*; do echo 0 >"$hub/authorized_default"; done
    mkdir "$GADGET"
    echo 0x0e3a >"$GADGET/idVendor"
    echo 0xb370 >"$GADGET/idProduct"
    echo 0x0200 >"$GADGET/bcdUSB"
    echo 0x0100 >"$GADGET/bcdDevice"
    mkdir "$GADGET/strings/0x409"
    echo "Tarvik" >"$GADGET/strings/0x409/manufacturer"
    echo "Tarvik adapter" >"$GADGET/strings/0x409/product"
    echo "0001" >"$GADGET/strings/0x409/serialnumber"
    # The creation order numbers the gadget side's nodes: adapter /dev/hidg0, keyboard /dev/hidg1.
    gadget_function adapter 0 0 64 "$ADAPTER_REPORT_DESC"
    gadget_function keyboard 1 1 8 "$KEYBOARD_REPORT_DESC"
    mkdir -p "$GADGET/configs/c.1/strings/0x409"
    echo "diagnose" >"$GADGET/configs/c.1/strings/0x409/configuration"
    echo 100 >"$GADGET/configs/c.1/MaxPower"
    GADGET_FUNCTIONS=()
}

gadget_use() {
    local link name
    for link in "$GADGET"/configs/c.1/hid.*; do
        [ -L "$link" ] && rm "$link"
    done
    for name in "$@"; do ln -s "$GADGET/functions/hid.$name" "$GADGET/configs/c.1/"; done
    GADGET_FUNCTIONS=("$@")
}

# gadget_wait_nodes COUNT SECONDS: waits until the host side has COUNT hidraw nodes of the device.
gadget_wait_nodes() {
    local want=$1 limit=$2 deadline=$((SECONDS + $2))
    while ((SECONDS < deadline)); do
        if [ "$(gadget_nodes | wc -l)" -eq "$want" ]; then return 0; fi
        sleep 0.1
    done
    gadget_fail "the host side has $(gadget_nodes | wc -l) hidraw nodes, not $want, after ${limit}s"
}

# gadget_nodes: "<interface number> /dev/hidrawN" for every hidraw node of the device.
gadget_nodes() {
    local node iface
    for node in /sys/class/hidraw/hidraw*; do
        [ -e "$node" ] || continue
        grep -q '^HID_ID=0003:00000E3A:0000B370$' "$node/device/uevent" 2>/dev/null || continue
        iface=$(cat "$node/device/../bInterfaceNumber" 2>/dev/null) || continue
        echo "$((10#$iface)) /dev/$(basename "$node")"
    done
}

gadget_bind() {
    echo "$GADGET_UDC" >"$GADGET/UDC"
    local deadline=$((SECONDS + 30))
    until [ -c /dev/hidg0 ] && [ -n "$(gadget_usb_device)" ]; do
        ((SECONDS < deadline)) || gadget_fail "no /dev/hidg0 or no USB device on the host side after 30s"
        sleep 0.1
    done
}

gadget_connect() {
    echo 1 >"$(gadget_usb_device)/authorized"
    gadget_wait_nodes "${#GADGET_FUNCTIONS[@]}" 30
}

# gadget_usb_device: the host side's USB device in sysfs, once it has one.
gadget_usb_device() {
    local device
    for device in /sys/bus/usb/devices/*; do
        if [ "$(cat "$device/idVendor" 2>/dev/null)" = 0e3a ] &&
           [ "$(cat "$device/idProduct" 2>/dev/null)" = b370 ]; then
            echo "$device"
            return 0
        fi
    done
}

gadget_plug() {
    gadget_bind
    gadget_connect
}

gadget_unplug() {
    echo "" >"$GADGET/UDC"
    gadget_wait_nodes 0 30
}

gadget_node() {
    local i
    for i in "${!GADGET_FUNCTIONS[@]}"; do
        if [ "${GADGET_FUNCTIONS[$i]}" = "$1" ]; then
            gadget_nodes | awk -v i="$i" '$1 == i { print $2 }'
            return 0
        fi
    done
    gadget_fail "the device has no function $1"
}
