#!/usr/bin/python3
"""Reads and drives a program's windows through AT-SPI, as a screen reader does.

Usage: atspi_probe.py PID COMMAND [ARGS...]
  dump                          every window of the program as an indented tree
  window NAME [SECONDS]         waits for a showing window named NAME; prints it as JSON
  press WINDOW BUTTON           presses the showing push button BUTTON of WINDOW through its
                                action; fails unless the action says it ran
  tab-focus WINDOW XID COUNT    presses Tab COUNT times on the X window XID and prints, one a
                                line, the push buttons that AT-SPI tells got the focus
  refocus WINDOW XID OTHER      activates the X window OTHER, then XID again, and prints the
                                push buttons that AT-SPI tells got the focus meanwhile
  progress WINDOW [SECONDS]     follows the value of WINDOW's progress bar until it reaches its
                                maximum or the window goes; prints each value told, one a line
Exit status 1 with a message on stderr when what was asked for does not come in time.
"""

import json
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib


def fail(message):
    print("atspi_probe: " + message, file=sys.stderr)
    sys.exit(1)


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that went away while we looked
            continue
    return None


def gone(pid, seconds):
    """Whether the process has ended (or ends within `seconds`)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return True
        try:
            with open("/proc/%d/stat" % pid) as stat:
                if stat.read().split(") ")[-1].startswith("Z"):
                    return True  # ended, not yet reaped by the shell that started it
        except FileNotFoundError:
            return True
        time.sleep(0.1)
    return False


def states(node):
    state = node.getState()
    names = []
    for value, name in ((pyatspi.STATE_FOCUSABLE, "focusable"), (pyatspi.STATE_FOCUSED, "focused"),
                        (pyatspi.STATE_SHOWING, "showing"), (pyatspi.STATE_ENABLED, "enabled"),
                        (pyatspi.STATE_ACTIVE, "active"), (pyatspi.STATE_MODAL, "modal")):
        if state.contains(value):
            names.append(name)
    return names


def describe(node):
    entry = {"role": node.getRoleName(), "name": node.name or "", "states": states(node)}
    if node.description:
        entry["description"] = node.description
    try:
        value = node.queryValue()
        entry["value"] = [value.currentValue, value.minimumValue, value.maximumValue]
    except NotImplementedError:
        pass
    try:
        action = node.queryAction()
        entry["actions"] = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        pass
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    entry["bounds"] = [extents.x, extents.y, extents.width, extents.height]
    children = [node.getChildAtIndex(i) for i in range(node.childCount)]
    entry["children"] = [describe(child) for child in children if child is not None]
    return entry


def showing_windows(pid):
    app = application(pid)
    if app is None:
        return []
    windows = []
    for i in range(app.childCount):
        window = app.getChildAtIndex(i)
        try:
            if window is not None and window.getState().contains(pyatspi.STATE_SHOWING):
                windows.append(window)
        except Exception:
            continue
    return windows


def wait_window(pid, name, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for window in showing_windows(pid):
            try:
                if window.name == name:
                    return window
            except Exception:
                continue
        time.sleep(0.1)
    fail("no showing window named %r within %ss" % (name, seconds))


def find(node, role, name):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        if child.getRoleName() == role and child.name == name and \
                child.getState().contains(pyatspi.STATE_SHOWING):
            return child
        found = find(child, role, name)
        if found is not None:
            return found
    return None


def print_tree(entry, depth=0):
    line = "  " * depth + "[%s] %r" % (entry["role"], entry["name"])
    if entry.get("description"):
        line += " description=%r" % entry["description"]
    if "value" in entry:
        line += " value=%g (%g..%g)" % tuple(entry["value"])
    if entry.get("actions"):
        line += " actions=" + ",".join(entry["actions"])
    line += " states=" + ",".join(entry["states"])
    print(line)
    for child in entry["children"]:
        print_tree(child, depth + 1)


def listen(events, handler, seconds, start=None):
    """Runs the event loop with `handler` on `events` until it returns True or time runs out."""
    done = {"ok": False}

    def on_event(event):
        try:
            if handler(event):
                done["ok"] = True
                pyatspi.Registry.stop()
        except Exception as error:  # a node that went while it was read
            print("atspi_probe: %s" % error, file=sys.stderr)

    for name in events:
        pyatspi.Registry.registerEventListener(on_event, name)
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop() or False)
    if start is not None:
        GLib.timeout_add(200, lambda: start() or False)
    pyatspi.Registry.start()
    return done["ok"]


def main():
    if len(sys.argv) < 3:
        fail(__doc__)
    pid = int(sys.argv[1])
    command, args = sys.argv[2], sys.argv[3:]

    if command == "dump":
        for window in showing_windows(pid):
            print_tree(describe(window))
    elif command == "window":
        window = wait_window(pid, args[0], float(args[1]) if len(args) > 1 else 20)
        print(json.dumps(describe(window)))
    elif command == "press":
        window = wait_window(pid, args[0], 20)
        button = find(window, "push button", args[1])
        if button is None:
            fail("no showing push button %r in %r" % (args[1], args[0]))
        action = button.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "Press" not in names:
            fail("the button %r has no Press action (%s)" % (args[1], names))
        try:
            pressed = action.doAction(names.index("Press"))
        except GLib.GError as error:
            # A press that ends the program may end it before its reply leaves (the reply goes
            # out from the bus connection's own thread): the press happened when it is gone.
            if "disconnected" not in str(error) or not gone(pid, 10):
                raise
            pressed = True
        if not pressed:
            fail("pressing %r was refused" % args[1])
    elif command == "tab-focus":
        window = wait_window(pid, args[0], 20)
        xid, count = args[1], int(args[2])
        focused = []

        def on_focus(event):
            if event.detail1 != 1 or event.source.getRoleName() != "push button":
                return False
            focused.append(event.source.name)
            return len(focused) >= count

        def press_tabs():
            subprocess.run(["xdotool", "windowfocus", "--sync", xid], check=False)
            for _ in range(count):
                subprocess.run(["xdotool", "key", "--clearmodifiers", "Tab"], check=True)
                time.sleep(0.15)

        listen(["object:state-changed:focused"], on_focus, 10, press_tabs)
        print("\n".join(focused))
    elif command == "refocus":
        window = wait_window(pid, args[0], 20)
        xid, other = args[1], args[2]
        focused = []

        def on_focus(event):
            if event.detail1 != 1 or event.source.getRoleName() != "push button":
                return False
            focused.append(event.source.name)
            return True

        def away_and_back():
            subprocess.run(["xdotool", "windowactivate", "--sync", other], check=False)
            time.sleep(0.3)
            subprocess.run(["xdotool", "windowactivate", "--sync", xid], check=False)

        listen(["object:state-changed:focused"], on_focus, 10, away_and_back)
        print("\n".join(focused))
    elif command == "progress":
        window = wait_window(pid, args[0], 20)
        bars = []

        def collect(node):
            for i in range(node.childCount):
                child = node.getChildAtIndex(i)
                if child.getRoleName() == "progress bar":
                    bars.append(child)
                collect(child)

        collect(window)
        if not bars:
            fail("no progress bar in %r" % args[0])
        maximum = bars[0].queryValue().maximumValue
        values = [bars[0].queryValue().currentValue]

        def on_value(event):
            if event.source.getRoleName() != "progress bar":
                return False
            value = event.source.queryValue().currentValue
            if value != values[-1]:
                values.append(value)
            return value >= maximum

        listen(["object:property-change:accessible-value"], on_value,
               float(args[1]) if len(args) > 1 else 60)
        print("\n".join("%g" % v for v in values))
    else:
        fail("unknown command %r" % command)


if __name__ == "__main__":
    main()
