"""Emulated HID devices for the unmodified product, on umockdev.

A testbed of umockdev holds a sysfs tree (usb device -> usb interface -> hid device -> hidraw
node) that the product's libudev reads, and sends it real add and remove uevents. Each hidraw node
is a symlink in the testbed's /dev to the slave of a pseudo-terminal of our own: a real character
device whose reads and writes tarvik-adapter-responder answers on the master. An ioctl handler
answers the hidraw requests (identity, report descriptor) and counts every open of the node.

The product runs under the umockdev preload (LD_PRELOAD), so /sys, /dev and the uevent socket it
sees are the testbed's; the responder runs outside it, on the real descriptor. The test itself
must run under the preload too (umockdev-wrapper): the testbed's uevents are made from what the
test's own libudev reads in the testbed's /sys.
"""

import errno
import os
import pty
import struct
import subprocess
import threading
import time
import tty

import gi

gi.require_version("UMockdev", "1.0")
from gi.repository import GLib, UMockdev  # noqa: E402

PRELOAD = "libumockdev-preload.so.0"

# The adapter's command interface: vendor usage page 0xFF00, one 64-byte input and one 64-byte
# output report, no report ID.
ADAPTER_DESCRIPTOR = bytes.fromhex(
    "0600FF0901A101150026FF007508954009018102954009019102C0")
# A boot keyboard: what a keyboard, or a keyboard function of a composite device, describes.
KEYBOARD_DESCRIPTOR = bytes.fromhex(
    "05010906A101050719E029E7150025017501950881029501750881019505750105081901290591029501"
    "7503910195067508150025650507190029658100C0")

# hidraw requests (linux/hidraw.h): _IOR('H', 1..3, ...).
HIDIOCGRDESCSIZE = 0x80044801
HIDIOCGRDESC = 0x90044802
HIDIOCGRAWINFO = 0x80084803
HIDRAW_MAJOR = 240
BUS_USB = 3

# The preload stays in this process; the programs it starts get it only where they ask for it.
os.environ.pop("LD_PRELOAD", None)



def start(programs, args, folder=None, **popen_args):
    """Starts `args` through start_child (in the folder `programs`): in `folder` (this process's
    own when None), ended when the test ends, however it ends. This process has threads and the
    preload: its forked child must do nothing before exec but what Popen does without cwd and
    preexec_fn (see start_child.c)."""
    for name in ("cwd", "preexec_fn"):
        if name in popen_args:
            raise ValueError("start(): %s would run in the forked child: give the folder" % name)
    wrapper = [os.path.join(programs, "start_child"), folder or os.getcwd(), str(os.getpid())]
    return subprocess.Popen(wrapper + list(args), **popen_args)


class HidrawHandler(UMockdev.IoctlBase):
    """Answers a hidraw node's identity and descriptor requests; counts the node's opens. Reads
    and writes are left to the pseudo-terminal behind the node, unless `stuck_writes` is set: then
    every write fails with ETIMEDOUT after that many seconds, as the kernel fails a write to a USB
    HID device that does not take its report."""

    def __init__(self, vendor, product, descriptor):
        super().__init__()
        self.vendor = vendor
        self.product = product
        self.descriptor = descriptor
        self.opens = 0
        self.stuck_writes = None
        self.pending = []
        # What the handler did, with the time since it was made: shown by a failing case.
        self.events = []
        self.started = time.monotonic()

    def note(self, what):
        self.events.append("[%.3f] %s" % (time.monotonic() - self.started, what))

    def do_handle_write(self, client):
        if self.stuck_writes is None:
            return False
        self.note("write held")
        self.pending.append(client)

        def fail():
            client.complete(-1, errno.ETIMEDOUT)
            self.note("write failed with ETIMEDOUT")

        timer = threading.Timer(self.stuck_writes, fail)
        timer.daemon = True
        timer.start()
        return True

    def do_client_connected(self, client):
        self.opens += 1
        self.note("opened")

    def do_handle_ioctl(self, client):
        request = client.get_request()
        arg = client.get_arg()
        if request == HIDIOCGRAWINFO:
            reply = struct.pack("<IHH", BUS_USB, self.vendor, self.product)
        elif request == HIDIOCGRDESCSIZE:
            reply = struct.pack("<i", len(self.descriptor))
        elif request == HIDIOCGRDESC:
            reply = struct.pack("<I", len(self.descriptor)) + self.descriptor
        else:
            return False
        data = arg.resolve(0, len(reply))
        data.update(0, list(reply))
        client.complete(0, 0)
        return True


class Node:
    """One hidraw node of an emulated device: its sysfs path, pseudo-terminal and handler."""

    def __init__(self, index, hid_path, descriptor, vendor, product):
        self.index = index
        self.name = "hidraw%d" % index
        self.syspath = "%s/hidraw/%s" % (hid_path, self.name)
        self.hid_path = hid_path
        self.descriptor = descriptor
        self.handler = HidrawHandler(vendor, product, descriptor)
        self.master = None
        self.responder = None


class Testbed:
    """A umockdev testbed with its GLib loop (which runs the ioctl handlers) on a thread."""

    def __init__(self, workdir):
        self.workdir = workdir
        self.bed = UMockdev.Testbed.new()
        self.root = self.bed.get_root_dir()
        os.makedirs(os.path.join(self.root, "dev"), exist_ok=True)
        self.context = GLib.MainContext.new()
        self.loop = GLib.MainLoop.new(self.context, False)
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()
        self.devices = []

    def _run(self):
        self.context.push_thread_default()
        self.loop.run()

    def call(self, function, *args):
        """Runs `function` on the loop's thread (where handlers must be attached) and waits."""
        done = threading.Event()
        result = []

        def run():
            result.append(function(*args))
            done.set()
            return False

        self.context.invoke_full(GLib.PRIORITY_DEFAULT, run)
        if not done.wait(30):
            raise RuntimeError("the testbed's loop did not answer")
        return result[0]

    def environment(self, base=None):
        """The environment of a program that is to see the testbed instead of the system."""
        env = dict(base if base is not None else os.environ)
        env["LD_PRELOAD"] = PRELOAD
        env["UMOCKDEV_DIR"] = self.root
        # ASan wants to come first, which the preload cannot let it.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [
            env.get("ASAN_OPTIONS", ""), "verify_asan_link_order=0"]))
        return env

    # --- devices

    def plug(self, device):
        """Plugs a device in: attaches its nodes' handlers and sends the add uevents, parents
        first. Give its nodes their terminals (serve()) before, as the kernel has a node ready
        when it announces it."""
        for node in device.nodes:
            self.call(self.bed.attach_ioctl, "/dev/" + node.name, node.handler)
        self.call(self.bed.add_from_string, "\n".join(device.records))
        self.devices.append(device)

    def unplug(self, device):
        """Pulls a device out: its responders end (which hangs their terminals up), then the
        remove uevents go out, children first, and its sysfs entries and nodes go."""
        self.devices.remove(device)
        for node in device.nodes:
            stop_responder(node)
        for node in device.nodes:
            self._remove(node.syspath)
            self._remove(node.hid_path)
            self.call(self.bed.detach_ioctl, "/dev/" + node.name)
            link = os.path.join(self.root, "dev", node.name)
            if os.path.lexists(link):
                os.unlink(link)
        for interface in device.interfaces:
            self._remove(interface)
        self._remove(device.usb)

    def _remove(self, path):
        self.call(self.bed.uevent, "/sys" + path, "remove")
        self.call(self.bed.remove_device, "/sys" + path)


class UsbHidDevice:
    """A usb device with one hid interface, and hidraw node, per (hidraw index, descriptor)."""

    def __init__(self, name, port, vendor, product, interfaces):
        self.usb = "/devices/pci0000:00/0000:00:14.0/usb1/1-%d" % port
        self.records = [record(self.usb, {
            "SUBSYSTEM": "usb", "DEVTYPE": "usb_device",
            "PRODUCT": "%x/%x/100" % (vendor, product),
            "BUSNUM": "001", "DEVNUM": "%03d" % (port + 1),
        }, {
            "idVendor": "%04x" % vendor, "idProduct": "%04x" % product,
            "bNumInterfaces": "%2d" % len(interfaces), "product": name,
        })]
        self.nodes = []
        self.interfaces = []
        for number, (index, descriptor) in enumerate(interfaces):
            interface = "%s/1-%d:1.%d" % (self.usb, port, number)
            self.interfaces.append(interface)
            hid = "%s/0003:%04X:%04X.%04X" % (interface, vendor, product, index + 1)
            node = Node(index, hid, descriptor, vendor, product)
            self.records.append(record(interface, {
                "SUBSYSTEM": "usb", "DEVTYPE": "usb_interface", "INTERFACE": "3/0/0",
            }, {"bInterfaceNumber": "%02x" % number, "bInterfaceClass": "03"}))
            self.records.append(record(hid, {
                "SUBSYSTEM": "hid", "HID_ID": "0003:%08X:%08X" % (vendor, product),
                "HID_NAME": name, "HID_PHYS": "usb-0000:00:14.0-%d/input%d" % (port, number),
            }, {}, {"report_descriptor": descriptor}))
            self.records.append(record(node.syspath, {
                "SUBSYSTEM": "hidraw", "DEVNAME": "/dev/" + node.name,
                "MAJOR": str(HIDRAW_MAJOR), "MINOR": str(index),
            }, {"dev": "%d:%d" % (HIDRAW_MAJOR, index)}))
            self.nodes.append(node)


def adapter(port=1, index=0, keyboard_interface=None):
    """The Tarvik adapter (0E3A:B370). `keyboard_interface` adds a keyboard function with that
    hidraw index as the device's first interface, before the command interface."""
    interfaces = [(index, ADAPTER_DESCRIPTOR)]
    if keyboard_interface is not None:
        interfaces.insert(0, (keyboard_interface, KEYBOARD_DESCRIPTOR))
    return UsbHidDevice("Tarvik Adapter", port, 0x0E3A, 0xB370, interfaces)


def keyboard(port=2, index=0):
    return UsbHidDevice("USB Keyboard", port, 0x046D, 0xC31C, [(index, KEYBOARD_DESCRIPTOR)])


def record(path, properties, attributes, binary=None):
    """One device in umockdev's record format."""
    lines = ["P: " + path]
    lines += ["E: %s=%s" % item for item in properties.items()]
    lines += ["A: %s=%s" % item for item in attributes.items()]
    for key, value in (binary or {}).items():
        lines.append("H: %s=%s" % (key, value.hex().upper()))
    return "\n".join(lines) + "\n"


class Responder:
    """tarvik-adapter-responder on a pseudo-terminal's master."""

    def __init__(self, program, master, scenario, flash_dump, log):
        args = [program, "--fd", str(master), "--verbose"]
        if scenario:
            args += ["--scenario", scenario]
        if flash_dump:
            args += ["--flash-dump", flash_dump]
        self.log = log
        self.process = start(os.path.dirname(program), args, pass_fds=[master],
                             stdout=subprocess.PIPE, stderr=open(log, "w"), text=True)
        self.lines = []
        self.unplugged = threading.Event()
        self.ready = threading.Event()
        threading.Thread(target=self._read, daemon=True).start()
        if not self.ready.wait(20):
            raise RuntimeError("the responder did not get ready:\n" + read(log))

    def _read(self):
        for line in self.process.stdout:
            line = line.strip()
            self.lines.append(line)
            if line == "ready":
                self.ready.set()
            elif line.startswith("unplug "):
                self.unplugged.set()

    def exchanges(self):
        return read(self.log).count(": exchange ")


def read(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def serve(bed, node, program, scenario=None, flash_dump=None, owner=None):
    """Gives a node its pseudo-terminal, with a responder on the master. `owner` (uid) makes the
    node belong to someone else, mode 0600."""
    master, slave = pty.openpty()
    tty.setraw(slave)
    path = os.ttyname(slave)
    if owner is not None:
        os.chown(path, owner, -1)
        os.chmod(path, 0o600)
    link = os.path.join(bed.root, "dev", node.name)
    if os.path.lexists(link):
        os.unlink(link)
    os.symlink(path, link)
    node.master = master
    node.responder = Responder(program, master, scenario,
                               flash_dump, os.path.join(bed.workdir, "responder-%s-%d.log" % (
                                   node.name, time.monotonic_ns())))
    # The responder holds the master and a slave of its own from now on: when it ends, the
    # terminal hangs up as a hidraw node does when its device goes.
    os.close(master)
    os.close(slave)
    return node.responder


def stop_responder(node):
    responder = node.responder
    if responder is None:
        return
    if responder.process.poll() is None:
        responder.process.terminate()
    responder.process.wait(20)
