#!/usr/bin/python3
"""The firmware write holds off sleep and shutdown through logind.

Usage: sleep_hold.py <tarvik-diagnose-cli-sim>

The terminal program on the simulated adapter writes the firmware against a mock logind (the
logind template of python-dbusmock) on a system bus of the test's own (DBUS_SYSTEM_BUS_ADDRESS).
The program is stopped (SIGSTOP) on each line the test reads from it, so that what logind holds
when the support log says the hold started is read from a program that cannot move on meanwhile;
what the program does after the hold's line lasts long enough for it still to be holding when
the test gets to the line. Every wait is bounded.
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import dbus

PYTHON = "/usr/bin/python3"
LOGIND = "org.freedesktop.login1"
HELD = "sleep and shutdown held off until the write ends"
RELEASED = "sleep and shutdown no longer held off"
NOT_HELD = "sleep and shutdown are not held off during the write: "
INHIBITOR = ("sleep:shutdown:idle", "Tarvik diagnose tool", "Writing the adapter's firmware",
             "block")

# An adapter that runs other firmware. The latency per request makes the write (1,577 requests)
# last a few seconds, far longer than the program takes to be stopped on a line it wrote.
ADAPTER = {"mode": 1, "config_block": "F" * 128, "latency_ms": 2}

PROGRAM = None


def wait_for(condition, what, limit=20):
    deadline = time.monotonic() + limit
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("gave up waiting: " + what)
        time.sleep(0.05)


class PrivateBus:
    """A bus daemon of the test's own, with the mock logind on it when `logind` is set."""

    def __init__(self, folder, logind):
        self.daemon = subprocess.Popen(
            ["dbus-daemon", "--config-file=/usr/share/dbus-1/session.conf", "--nofork",
             "--print-address=1", "--address=unix:path=" + os.path.join(folder, "bus")],
            stdout=subprocess.PIPE, text=True)
        self.address = self.daemon.stdout.readline().strip()
        self.mock = None
        self.calls = os.path.join(folder, "logind-calls.log")
        if logind:
            self.mock = subprocess.Popen(
                [PYTHON, "-m", "dbusmock", "--system", "--template", "logind", "-l", self.calls],
                env=dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=self.address),
                stdout=subprocess.DEVNULL)
        self.connection = dbus.bus.BusConnection(self.address)
        if logind:
            wait_for(lambda: self.connection.name_has_owner(LOGIND), "the mock logind on the bus")

    def inhibitors(self):
        manager = self.connection.get_object(LOGIND, "/org/freedesktop/login1")
        listed = manager.ListInhibitors(dbus_interface=LOGIND + ".Manager")
        return [tuple(str(field) for field in entry[:4]) for entry in listed]

    def close(self):
        self.connection.close()
        self.daemon.stdout.close()
        for process in (self.mock, self.daemon):
            if process is not None:
                process.kill()
                process.wait()


class SleepHoldTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tarvik-sleep-hold-")
        self.runtime = os.path.join(self.folder, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.buses = []

    def tearDown(self):
        for bus in self.buses:
            bus.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def bus(self, logind):
        bus = PrivateBus(self.folder, logind)
        self.buses.append(bus)
        return bus

    def upgrade(self, scenario, bus_address, at_line=None):
        """Runs `upgrade --yes --verbose`; `at_line(line)` is called with each line of standard
        error while the program is stopped on it. Returns the exit code and the lines."""
        path = os.path.join(self.folder, "scenario.json")
        with open(path, "w") as f:
            json.dump(scenario, f)
        env = dict(os.environ, TARVIK_SIM_SCENARIO=path, XDG_RUNTIME_DIR=self.runtime,
                   DBUS_SYSTEM_BUS_ADDRESS=bus_address,
                   TARVIK_SIM_FLASH_DUMP=os.path.join(self.folder, "flash.bin"))
        program = subprocess.Popen([PROGRAM, "upgrade", "--yes", "--verbose"], env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, text=True)
        lines = []
        try:
            for line in program.stderr:
                line = line.rstrip("\n")
                lines.append(line)
                if at_line is not None:
                    program.send_signal(signal.SIGSTOP)
                    try:
                        at_line(line)
                    finally:
                        program.send_signal(signal.SIGCONT)
            return program.wait(60), lines
        finally:
            if program.poll() is None:
                program.kill()
                program.wait()
            program.stderr.close()

    def test_the_write_is_held_from_before_the_erase_to_the_programs_end(self):
        # Before the upgrade the program reads the run status (one request) and the firmware's
        # configuration block (two): the erase is request 4, the n-th chunk request 4 + n.
        cases = [
            ("whole write", [], 0, True, "Writing: 100%"),
            ("800th chunk echoed wrongly", [{"exchange": 804, "kind": "bad_echo"}], 1, True,
             "failed: WriteFlash:Verify1(87,-2)"),
            # The erase is the request after the hold's line: unanswered, it keeps the program
            # holding for the erase's whole wait (2 s), however late the test reads the line.
            ("erase unanswered", [{"exchange": 4, "kind": "no_answer"}], 1, False,
             "failed: Erase Flash:Read(258)"),
        ]
        for what, faults, failed, erased, last_step in cases:
            with self.subTest(what):
                bus = self.bus(logind=True)
                held = []

                def look(line):
                    if line.endswith(HELD):
                        held.append(bus.inhibitors())

                code, lines = self.upgrade(dict(ADAPTER, faults=faults), bus.address, look)
                text = "\n".join(lines)
                self.assertEqual(code != 0, bool(failed), text)
                # Held, as asked, once the program says so; gone once the program has ended (the
                # terminal program ends when the write's outcome reaches it, and the lock with it).
                self.assertEqual(held, [[INHIBITOR]], text)
                wait_for(lambda: bus.inhibitors() == [], "the inhibitor to go")
                with open(bus.calls) as f:
                    self.assertEqual(f.read().count(" Inhibit "), 1)
                # Asked for before the erase; given back after the write's last step. The line
                # saying so comes only when the program is still there to write it, and after a
                # whole write the last step ("Writing: 100%") is the main thread's while the hold
                # is the link worker's: there the two may come in either order.
                steps = [("opened", "firmware upgrade: opening"), ("held", HELD),
                         ("erased", "firmware region erased"), ("last", last_step),
                         ("released", RELEASED)]
                seen = [name for line in lines for name, words in steps if words in line]
                before = ["opened", "held"] + (["erased"] if erased else [])
                self.assertEqual(seen[:len(before)], before, text)
                after = seen[len(before):]
                if failed:
                    self.assertIn(after, (["last"], ["last", "released"]), text)
                else:
                    self.assertIn(sorted(after), (["last"], ["last", "released"]), text)
                bus.close()
                self.buses.remove(bus)

    def test_without_logind_the_write_goes_on_and_the_log_says_why(self):
        cases = [
            ("a bus without logind", lambda: self.bus(logind=False).address,
             "org.freedesktop.DBus.Error.ServiceUnknown"),
            ("no system bus", lambda: "unix:path=" + os.path.join(self.folder, "none"),
             "no system bus"),
        ]
        for what, address, reason in cases:
            with self.subTest(what):
                code, lines = self.upgrade(ADAPTER, address())
                text = "\n".join(lines)
                self.assertEqual(code, 0, text)
                refusals = [line for line in lines if NOT_HELD in line]
                self.assertEqual(len(refusals), 1, text)
                self.assertIn(reason, refusals[0])
                self.assertFalse(any(line.endswith((HELD, RELEASED)) for line in lines), text)
                self.assertIn("Writing: 100%", text)


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
