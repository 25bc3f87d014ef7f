#!/usr/bin/python3
"""The unmodified product on emulated devices (umockdev), on an X server of the test's own.

Usage: device_cases.py <folder of the programs> <folder for pictures> <case>

Each case starts build/bin/tarvik-diagnose under the umockdev preload, plugs emulated devices in
and out with real uevents, lets tarvik-adapter-responder play the adapter behind the hidraw node,
and drives the windows with xdotool. A box's text is checked by comparing a picture of it with
the same box shown by a probe program with the expected text. The cases named cli_* run the
terminal program, build/bin/tarvik-diagnose-cli, the same way; they need no X server.

Every wait has an upper bound and fails the case with a message when it runs out; verdicts are
exact. Exit status 77 marks a case that cannot run here (it needs root).
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

import emulated_devices as ed

SKIP = 77
OK_BUTTON = (225, 158)
YES_BUTTON = (180, 158)

USB_ERROR = "Please ensure your Tarvik is firmly connected to PC.\n\n"


class Failure(Exception):
    pass


def require(condition, message):
    if not condition:
        raise Failure(message)


def seeded(length, seed):
    """Enumeration data as the scenario's {"length", "seed"} form makes it (docs/scenario.md)."""
    state, out = seed, bytearray()
    for _ in range(length):
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        out.append(state >> 24)
    return bytes(out)


class Case:
    def __init__(self, programs, pictures):
        self.programs = programs
        self.pictures = pictures
        os.makedirs(pictures, exist_ok=True)
        self.work = tempfile.mkdtemp(prefix="tarvik-devices-")
        os.chmod(self.work, 0o755)
        self.bed = ed.Testbed(self.work)
        self.processes = []
        self.logs = []

    def path(self, name):
        return os.path.join(self.work, name)

    def cleanup(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait()
        for device in list(self.bed.devices):
            for node in device.nodes:
                ed.stop_responder(node)
        shutil.rmtree(self.work, ignore_errors=True)

    def dump_logs(self):
        names = self.logs + [node.responder.log for device in self.bed.devices
                             for node in device.nodes if node.responder]
        for log in names:
            sys.stderr.write("--- %s\n%s\n" % (log, ed.read(log)))
        if "DISPLAY" in os.environ:
            tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True)
            sys.stderr.write("--- the windows on the screen\n%s\n" % (tree.stdout + tree.stderr))
        for device in self.bed.devices:
            for node in device.nodes:
                if node.handler.events:
                    sys.stderr.write("--- %s's handler\n%s\n" % (
                        node.name, "\n".join(node.handler.events)))

    # --- devices

    def scenario(self, name, content):
        path = self.path(name + ".json")
        with open(path, "w") as f:
            json.dump(content, f)
        return path

    def serve(self, node, scenario=None, flash_dump=None, owner=None):
        return ed.serve(self.bed, node, os.path.join(self.programs, "tarvik-adapter-responder"),
                        scenario, flash_dump, owner)

    def idle_terminal(self, node):
        """A node with a terminal but nobody answering on it: a device the tool must not use."""
        master, slave = os.openpty()
        link = os.path.join(self.bed.root, "dev", node.name)
        os.symlink(os.ttyname(slave), link)
        node.master = master

    # --- the product

    def start_product(self, user=None, run_udev=None):
        """Starts the product on the testbed. `user` runs it as that user; `run_udev` mounts that
        folder on /run/udev in a mount namespace of its own."""
        home = self.path("home-%d" % len(self.processes))
        os.makedirs(home, mode=0o700)
        env = self.bed.environment()
        env.update({"HOME": home, "XDG_RUNTIME_DIR": home, "XDG_CONFIG_HOME": home,
                    "QT_QPA_PLATFORM": "xcb"})
        # The support log goes to the case's log, which a failing case shows.
        command = [os.path.join(self.programs, "tarvik-diagnose"), "--verbose"]
        if run_udev is not None:
            command = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                       'mount -t tmpfs tmpfs /run && mkdir /run/udev && '
                       'mount --bind "$0" /run/udev && exec "$@"', run_udev] + command
        if user is not None:
            os.chown(home, user, user)
            command = ["setpriv", "--reuid=%d" % user, "--regid=%d" % user, "--clear-groups"] \
                + command
        log = self.path("product-%d.log" % len(self.processes))
        self.logs.append(log)
        process = ed.start(self.programs, command, env=env, stdout=open(log, "w"),
                           stderr=subprocess.STDOUT)
        self.processes.append(process)
        return process

    def start_cli(self, *args):
        """Starts the terminal program on the testbed with `args`, in the case's folder, without a
        terminal: its standard output and error go to files (see cli_output)."""
        home = self.path("home-%d" % len(self.processes))
        os.makedirs(home, mode=0o700)
        env = self.bed.environment()
        env.update({"HOME": home, "XDG_RUNTIME_DIR": home})
        name = self.path("cli-%d" % len(self.processes))
        self.logs += [name + ".out", name + ".err"]
        process = ed.start(
            self.programs, [os.path.join(self.programs, "tarvik-diagnose-cli")] + list(args),
            folder=self.work, env=env, stdin=subprocess.DEVNULL, stdout=open(name + ".out", "w"),
            stderr=open(name + ".err", "w"))
        process.output = name
        self.processes.append(process)
        return process

    def cli_output(self, process, limit=30):
        """Waits for the terminal program to end: its exit code, standard output and error."""
        status = self.wait_exit(process, limit)
        return status, ed.read(process.output + ".out"), ed.read(process.output + ".err")

    def wait_output(self, process, text, limit=20):
        """Waits until the terminal program has written `text` to its standard error."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            if text in ed.read(process.output + ".err"):
                return
            require(process.poll() is None, "the program ended (status %s) before saying %r" % (
                process.returncode, text))
            time.sleep(0.1)
        raise Failure("the program did not say %r within %ds" % (text, limit))

    def wait_exit(self, process, limit=20):
        try:
            return process.wait(limit)
        except subprocess.TimeoutExpired:
            raise Failure("the program is still running after %ds" % limit)

    def still_running(self, process, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            require(process.poll() is None, "the program ended (status %s)" % process.returncode)
            time.sleep(0.1)

    # --- windows

    def windows(self, title):
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                             capture_output=True, text=True).stdout
        return out.split()

    def wait_window(self, title, limit=20, other_than=()):
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            for window in self.windows(title):
                if window not in other_than:
                    return window
            time.sleep(0.1)
        raise Failure("no window titled '%s' within %ds" % (title, limit))

    def no_window(self, title):
        require(not self.windows(title), "a window titled '%s' is shown" % title)

    def click(self, window, point):
        subprocess.run(["xdotool", "mousemove", "--window", window, str(point[0]), str(point[1]),
                        "click", "1"], check=True)

    def key(self, window, *keys):
        subprocess.run(["xdotool", "windowfocus", "--sync", window], capture_output=True)
        subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(keys), check=True)

    def type_text(self, window, text):
        subprocess.run(["xdotool", "windowfocus", "--sync", window], capture_output=True)
        subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)

    def picture(self, window, name):
        path = os.path.join(self.pictures, name + ".png")
        subprocess.run(["import", "-window", window, path], check=True, capture_output=True)
        return path

    def expect_box(self, title, text, name):
        """Checks that the one box on screen shows `title` and `text`: its picture must equal that
        of the same box shown by the probe with this title and text. A picture taken while a
        window still paints differs too, so a difference is looked at again a few times before
        it counts. Returns the box."""
        box = self.wait_window("MessageBoxDlg")
        # No hover state may differ between the two pictures: the pointer goes to a corner that
        # no window covers.
        subprocess.run(["xdotool", "mousemove", "1279", "1023"], check=True)
        log = self.path("probe-%d-%s.log" % (len(self.logs), name))
        self.logs.append(log)
        probe = ed.start(
            self.programs, [os.path.join(self.programs, "message_box_probe"), title, text],
            env=dict(os.environ, QT_QPA_PLATFORM="xcb"), stdout=open(log, "w"),
            stderr=subprocess.STDOUT)
        try:
            expected_box = self.wait_window("MessageBoxDlg", other_than=(box,))
            # Both boxes come up centred; the probe's goes to a corner, so that neither covers
            # the other in the pictures.
            subprocess.run(["xdotool", "windowmove", "--sync", expected_box, "0", "0"],
                           capture_output=True)
            for attempt in range(5):
                time.sleep(0.25 * (attempt + 1))
                shown = self.picture(box, name)
                expected = self.picture(expected_box, name + "-expected")
                differing = subprocess.run(
                    ["compare", "-metric", "AE", "-fuzz", "2%", shown, expected, "null:"],
                    capture_output=True, text=True).stderr.strip()
                if differing == "0":
                    return box
        finally:
            probe.kill()
            probe.wait()
        raise Failure("the box '%s' does not show %r (%s pixels differ; see %s)" % (
            title, text, differing, shown))

    def save_report(self, dialog, name):
        """Saves the report under `name` through the save dialog and answers the outcome box."""
        target = self.path(name)
        self.type_text(dialog, target)
        self.key(dialog, "Return")
        # On a loaded machine the dialog once kept the typed name and did not close on the
        # Return (tests/e2e/lib.sh, accept_save_dialog): it gets the Return again.
        deadline = time.monotonic() + 10
        while dialog in self.windows("Save To") and time.monotonic() < deadline:
            time.sleep(0.1)
        if dialog in self.windows("Save To"):
            sys.stderr.write("the save dialog is still open 10 s after the Return: Return again\n")
            self.key(dialog, "Return")
        box = self.expect_box("Save", "Save Successfully!", "saved")
        self.click(box, OK_BUTTON)
        with open(target, "rb") as f:
            return f.read()


# --- the cases

REPORT_INFO = bytes((i * 7 + 3) & 0xFF for i in range(64))


def report_scenario(case, **more):
    content = {"info_block": REPORT_INFO.hex(), "enum_data": {"length": 1000, "seed": 7}}
    content.update(more)
    return case.scenario("report", content), REPORT_INFO + seeded(1000, 7)


def present_at_start(case):
    """Adapter present at start: the report saved is exactly block + data."""
    scenario, expected = report_scenario(case)
    adapter = ed.adapter()
    case.serve(adapter.nodes[0], scenario)
    case.bed.plug(adapter)
    product = case.start_product()
    dialog = case.wait_window("Save To", 30)
    report = case.save_report(dialog, "report.txt")
    require(case.wait_exit(product) == 0, "saving did not end the program with 0")
    require(report == expected, "the report is not block + data (%d bytes)" % len(report))


def hot_plug(case):
    """Plugged in after the window shows: the diagnose run starts and reaches the save dialog;
    plugged and pulled within the settle time: nothing is opened or asked."""
    product = case.start_product()
    case.wait_window("Tarvik Manager", 30)

    brief = ed.adapter()
    case.serve(brief.nodes[0])
    case.bed.plug(brief)
    time.sleep(0.3)
    case.bed.unplug(brief)
    case.still_running(product, 3)
    require(brief.nodes[0].handler.opens == 0, "an adapter pulled out at once was opened")
    require(brief.nodes[0].responder.exchanges() == 0, "an adapter pulled out at once was asked")
    case.no_window("MessageBoxDlg")
    case.no_window("Save To")

    adapter = ed.adapter()
    case.serve(adapter.nodes[0])
    case.bed.plug(adapter)
    dialog = case.wait_window("Save To", 30)
    case.key(dialog, "Escape")
    require(case.wait_exit(product) == 0, "cancelling the save did not end with 0")


def other_hid_devices(case):
    """Keyboards, present at start and plugged in while the window shows, are never opened; the
    adapter is."""
    present = ed.keyboard(port=2, index=0)
    case.idle_terminal(present.nodes[0])
    case.bed.plug(present)
    product = case.start_product()
    case.wait_window("Tarvik Manager", 30)
    arriving = ed.keyboard(port=3, index=1)
    case.idle_terminal(arriving.nodes[0])
    case.bed.plug(arriving)
    case.still_running(product, 2.5)
    adapter = ed.adapter(port=1, index=2)
    case.serve(adapter.nodes[0])
    case.bed.plug(adapter)
    dialog = case.wait_window("Save To", 30)
    case.key(dialog, "Escape")
    require(case.wait_exit(product) == 0, "cancelling the save did not end with 0")
    for keyboard in (present, arriving):
        require(keyboard.nodes[0].handler.opens == 0, "a keyboard's node was opened")
    require(adapter.nodes[0].handler.opens > 0, "the adapter's node was never opened")


def two_interfaces(case):
    """An adapter with a keyboard function beside its command interface: only the command
    interface is opened, found at start (it is the second node) and on hot-plug (where the
    keyboard function arrives last)."""
    at_start = ed.adapter(port=1, index=1, keyboard_interface=0)
    keys, command = at_start.nodes
    case.idle_terminal(keys)
    case.serve(command)
    case.bed.plug(at_start)
    product = case.start_product()
    dialog = case.wait_window("Save To", 30)
    case.key(dialog, "Escape")
    require(case.wait_exit(product) == 0, "cancelling the save did not end with 0")
    require(keys.handler.opens == 0, "the keyboard function was opened at start")
    case.bed.unplug(at_start)

    arriving = ed.UsbHidDevice("Tarvik Adapter", 1, 0x0E3A, 0xB370,
                               [(0, ed.ADAPTER_DESCRIPTOR), (1, ed.KEYBOARD_DESCRIPTOR)])
    command, keys = arriving.nodes
    product = case.start_product()
    case.wait_window("Tarvik Manager", 30)
    case.serve(command)
    case.idle_terminal(keys)
    case.bed.plug(arriving)
    dialog = case.wait_window("Save To", 30)
    case.key(dialog, "Escape")
    require(case.wait_exit(product) == 0, "cancelling the save did not end with 0")
    require(keys.handler.opens == 0, "the keyboard function was opened on hot-plug")


def reused_node(case):
    """A node that answers for another device than the one its path names (its number passed to
    a keyboard before the adapter's removal arrived): refused before anything is written,
    "Read Config: OpenDevice(19)"."""
    adapter = ed.adapter()
    node = adapter.nodes[0]
    node.handler.vendor, node.handler.product = 0x046D, 0xC31C
    case.serve(node)
    case.bed.plug(adapter)
    product = case.start_product()
    box = case.expect_box("USB Error", USB_ERROR + "Read Config: OpenDevice(19)", "reused_node")
    case.click(box, OK_BUTTON)
    case.still_running(product, 1)
    require(node.handler.opens > 0, "the node was never opened")
    require(node.responder.exchanges() == 0, "a request was written to another device")


def link_errors(case):
    """An adapter that never answers: "USB Error" with GetSysRunStatus:Read(258), and the program
    keeps running. Replugged, one whose answer comes short: hidraw hands a device without numbered
    reports its short report without an ID, which must read as a wrong length (-3), not as a
    foreign report ID (-4)."""
    silent = ed.adapter()
    case.serve(silent.nodes[0], case.scenario(
        "silent", {"faults": [{"exchange": 1, "kind": "no_answer"}]}))
    case.bed.plug(silent)
    product = case.start_product()
    box = case.expect_box("USB Error", USB_ERROR + "GetSysRunStatus:Read(258)", "no_answer")
    case.click(box, OK_BUTTON)
    case.still_running(product, 1)
    require(len(case.windows("Tarvik Manager")) == 1, "the main window went away")
    case.bed.unplug(silent)

    short = ed.adapter()
    case.serve(short.nodes[0], case.scenario(
        "short", {"faults": [{"exchange": 1, "kind": "short"}]}))
    case.bed.plug(short)
    box = case.expect_box("USB Error", USB_ERROR + "GetSysRunStatus:Read(-3)", "short_answer")
    case.click(box, OK_BUTTON)
    case.still_running(product, 1)


def stuck_write(case):
    """An adapter that does not take a request: the write ends when the kernel gives up (here
    emulated after 2 s) with its own error, ETIMEDOUT, and the program keeps running."""
    adapter = ed.adapter()
    adapter.nodes[0].handler.stuck_writes = 2.0
    case.serve(adapter.nodes[0])
    case.bed.plug(adapter)
    product = case.start_product()
    box = case.expect_box("USB Error", USB_ERROR + "GetSysRunStatus:Write(110)", "stuck_write")
    case.click(box, OK_BUTTON)
    case.still_running(product, 1)


def unplug_during_data(case):
    """Pulled out in the middle of the enumeration data: the ReadFlash line with error 19; a
    replug then completes the report."""
    # Exchanges: 1 run status, 2-3 the information block, 4 the size, then the data in 52-byte
    # chunks from 5 on: the 14th exchange asks for the 10th chunk.
    scenario, expected = report_scenario(
        case, faults=[{"exchange": 14, "kind": "unplug"}])
    adapter = ed.adapter()
    responder = case.serve(adapter.nodes[0], scenario)
    case.bed.plug(adapter)
    product = case.start_product()
    require(responder.unplugged.wait(30), "the responder was never pulled out")
    case.bed.unplug(adapter)
    box = case.expect_box("USB Error", USB_ERROR + "ReadFlash:Read(94,19)", "unplugged")
    case.click(box, OK_BUTTON)

    replugged = ed.adapter()
    case.serve(replugged.nodes[0], report_scenario(case)[0])
    case.bed.plug(replugged)
    dialog = case.wait_window("Save To", 30)
    report = case.save_report(dialog, "after-replug.txt")
    require(case.wait_exit(product) == 0, "saving did not end the program with 0")
    require(report == expected, "the report after the replug is not block + data")


def not_permitted(case):
    """A node the user may not open: "Read Config: OpenDevice(13)"."""
    if os.geteuid() != 0:
        return SKIP
    nobody = 65534
    os.chmod(case.bed.root, 0o1777)
    adapter = ed.adapter()
    case.serve(adapter.nodes[0], owner=0)
    case.bed.plug(adapter)
    # The testbed's own parts stay open to the user: only the node itself is refused.
    for folder, _, names in os.walk(os.path.join(case.bed.root, "ioctl")):
        os.chmod(folder, 0o755)
        for name in names:
            os.chmod(os.path.join(folder, name), 0o666)
    product = case.start_product(user=nobody)
    box = case.expect_box("USB Error", USB_ERROR + "Read Config: OpenDevice(13)", "not_permitted")
    case.click(box, OK_BUTTON)
    case.still_running(product, 1)
    require(adapter.nodes[0].responder.exchanges() == 0, "the adapter was asked anyway")


def installation_pending(case):
    """While the system still installs devices (udev's queue holds events) the adapter is not
    opened; once the queue empties, the diagnose run starts."""
    if os.geteuid() != 0:
        return SKIP
    run_udev = case.path("run-udev")
    os.makedirs(run_udev)
    for name in ("control", "queue"):
        open(os.path.join(run_udev, name), "w").close()
    adapter = ed.adapter()
    case.serve(adapter.nodes[0])
    product = case.start_product(run_udev=run_udev)
    case.wait_window("Tarvik Manager", 30)
    case.bed.plug(adapter)
    case.still_running(product, 4)
    require(adapter.nodes[0].handler.opens == 0, "opened while installation was pending")
    case.no_window("Save To")
    os.unlink(os.path.join(run_udev, "queue"))
    dialog = case.wait_window("Save To", 30)
    case.key(dialog, "Escape")
    require(case.wait_exit(product) == 0, "cancelling the save did not end with 0")


def upgrade(case):
    """An adapter with other firmware: the notice, the question, Yes. With the maker's firmware
    in the product, the whole upgrade runs and the responder's flash holds the image and the
    configuration block 1.1.0; without, the product says so and the flash is left untouched."""
    erased = "FF" * 64
    scenario = case.scenario("outdated", {"mode": 1, "config_block": erased})
    flash = case.path("flash.bin")
    adapter = ed.adapter()
    case.serve(adapter.nodes[0], scenario, flash_dump=flash)
    with open(flash, "rb") as f:
        before = f.read()
    case.bed.plug(adapter)
    product = case.start_product()
    notice = case.expect_box("Error", "Need to upgrade firmware to use this Tools!", "notice")
    case.click(notice, OK_BUTTON)
    question = case.wait_window("MessageBoxDlg", 20, other_than=(notice,))
    case.click(question, YES_BUTTON)

    firmware = os.environ.get("TARVIK_PRODUCT_FIRMWARE", "")
    if not firmware:
        box = case.expect_box("Upgrade Firmware", "\nOpen Firmware File Fail!", "no_firmware")
        case.click(box, OK_BUTTON)
        require(case.wait_exit(product) == 0, "the refused upgrade did not end with 0")
        with open(flash, "rb") as f:
            require(f.read() == before, "the adapter's flash was changed")
        return 0

    case.wait_window("ProgressDlg", 20)
    box = case.expect_box("Upgrade Firmware", "\nUpgrade successfully!", "upgraded")
    case.click(box, OK_BUTTON)
    require(case.wait_exit(product) == 0, "a successful upgrade did not end with 0")
    with open(firmware, "rb") as f:
        image = f.read()
    with open(flash, "rb") as f:
        content = f.read()
    start, block = 0xC000, 0x1FFC0
    require(content[start:start + len(image)] == image, "the firmware is not at 0x0800C000")
    require(content[block:block + 8].hex().upper() == "5501010000C00008" and
            content[block + 8:block + 63] == b"\xFF" * 55 and content[block + 63] == 0xAA,
            "the configuration block is not 1.1.0")
    return 0


# --- the terminal program


def cli_report(case):
    """report: with the adapter present at start, and with the adapter plugged in while the
    program waits, the file saved is exactly block + data of the adapter it found."""
    scenario, expected = report_scenario(case)
    adapter = ed.adapter()
    case.serve(adapter.nodes[0], scenario)
    case.bed.plug(adapter)
    status, out, err = case.cli_output(case.start_cli("report", "present.txt"))
    require(status == 0, "report with the adapter present: exit %d: %s" % (status, err))
    require(out == "Saved the test report to present.txt (%d bytes).\n" % len(expected),
            "report said %r" % out)
    with open(case.path("present.txt"), "rb") as f:
        require(f.read() == expected, "the report is not block + data")
    case.bed.unplug(adapter)

    info = bytes(range(0x40, 0x80))
    later = case.scenario("later", {"info_block": info.hex(),
                                    "enum_data": {"length": 300, "seed": 11}})
    cli = case.start_cli("report", "plugged.txt", "--timeout", "60")
    case.wait_output(cli, "Waiting for the Tarvik adapter (USB 0E3A:B370) to be plugged in")
    adapter = ed.adapter(index=2)
    case.serve(adapter.nodes[0], later)
    case.bed.plug(adapter)
    status, out, err = case.cli_output(cli)
    require(status == 0, "report with the adapter plugged in later: exit %d: %s" % (status, err))
    with open(case.path("plugged.txt"), "rb") as f:
        require(f.read() == info + seeded(300, 11),
                "the report of the adapter plugged in later is not its block + data")


def cli_status(case):
    """status --json: the node the adapter was found at and what its responder's scenario says
    it runs and holds."""
    cases = [
        ({"enum_data": {"length": 300, "seed": 3}},
         {"working_mode": 5, "firmware_version": "1.1.0", "diagnose_firmware": True,
          "report_available": True, "enum_data_bytes": 300}),
        ({"mode": 1, "version": [1, 0, 3]},
         {"working_mode": 1, "firmware_version": "1.0.3", "diagnose_firmware": False,
          "report_available": False, "enum_data_bytes": None}),
    ]
    for number, (content, facts) in enumerate(cases):
        adapter = ed.adapter(index=3 + number)
        case.serve(adapter.nodes[0], case.scenario("status-%d" % number, content))
        case.bed.plug(adapter)
        status, out, err = case.cli_output(case.start_cli("status", "--json"))
        require(status == 0, "status of %s: exit %d: %s" % (content, status, err))
        require(out.count("\n") == 1, "status --json printed more than one line: %r" % out)
        shown = json.loads(out)
        require(shown["command"] == "status" and shown["result"] == "done",
                "status said %r" % shown)
        expected = dict(facts, node="/dev/hidraw%d" % (3 + number))
        got = {key: shown["adapter"].get(key) for key in expected}
        require(got == expected, "status of %s: %r, expected %r" % (content, got, expected))
        case.bed.unplug(adapter)


def cli_link_error(case):
    """An adapter that never answers: the window program's "USB Error" line, what to do about
    it, and exit code 1."""
    silent = ed.adapter()
    case.serve(silent.nodes[0], case.scenario(
        "silent", {"faults": [{"exchange": 1, "kind": "no_answer"}]}))
    case.bed.plug(silent)
    status, out, err = case.cli_output(case.start_cli("report", "none.txt"))
    require(status == 1, "a silent adapter: exit %d, expected 1" % status)
    # Notes of what it waited for come first; the failure is the last three lines.
    lines = err.splitlines()[-3:]
    require(lines[:2] == ["USB Error: " + USB_ERROR.strip(), "GetSysRunStatus:Read(258)"] and
            lines[2].startswith("What to do: "), "a silent adapter gave: %r" % err)
    require(out == "", "a failure wrote to standard output: %r" % out)
    require(not os.path.exists(case.path("none.txt")), "a failed report left a file")


CASES = {f.__name__: f for f in (
    present_at_start, hot_plug, other_hid_devices, two_interfaces, reused_node, link_errors,
    stuck_write,
    unplug_during_data, not_permitted, installation_pending, upgrade,
    cli_report, cli_status, cli_link_error)}


def main():
    programs, pictures, name = sys.argv[1:4]
    case = Case(programs, os.path.join(pictures, name))
    try:
        status = CASES[name](case) or 0
        print("skipped: needs root" if status == SKIP else "ok")
        return status
    except Failure as failure:
        print("FAIL: %s" % failure, file=sys.stderr)
        case.dump_logs()
        return 1
    finally:
        case.cleanup()


if __name__ == "__main__":
    sys.exit(main())
