#!/usr/bin/env python3
"""Checks the #include lines of src/ against the house rules:

1. Arrows point downwards: a module includes only the modules below it (LOWER).
2. Code of one system stays in that system's folders: outside linux/, win/ and qt/ folders no
   file includes an OS or toolkit header, a header of an OS folder, or tests an OS macro; inside
   them no file includes another system's headers.

Prints one line per breach and exits 1 when there is any, 0 otherwise.
Usage: check_layers.py [SRC_DIR] (default: the src/ beside this tool's folder)
"""

import os
import re
import sys

# What each module may include besides itself. The simulated adapter is for the simulated
# programs only: a program's entry file named *sim_main.cpp may include it too.
LOWER = {
    "hid": set(),
    "platform": {"hid"},
    "skin": set(),
    "inspect": {"hid"},
    "link": {"platform"},
    "kit": {"platform", "skin"},
    "discovery": {"link", "platform"},
    "firmware": {"link", "platform", "skin"},
    "report": {"link", "platform"},
    "sim": {"firmware", "link", "platform"},
    "ui": {"discovery", "firmware", "inspect", "kit", "link", "platform", "report", "skin"},
    "cli": {"discovery", "firmware", "inspect", "link", "platform", "report", "skin"},
}
SIM_ENTRY = re.compile(r"sim_main\.cpp$")

OS_FOLDERS = {"linux", "win", "qt"}
# What each OS folder must not reach: the other systems' folders.
FOREIGN = {"linux": {"win"}, "win": {"linux", "qt"}, "qt": {"win"}}

# System and toolkit headers, by the system they belong to.
WINDOWS_HEADERS = re.compile(
    r"^(windows|winsock2|ws2tcpip|dbt|setupapi|cfgmgr32|commdlg|shlwapi|shellapi|shlobj|"
    r"objbase|hidsdi|hidpi|hidclass|gdiplus|io|fcntl_win|winuser|wincon|oleacc|uiautomation|"
    r"powrprof|processthreadsapi|synchapi|knownfolders|initguid|devguid|usbiodef)\.h$", re.I)
POSIX_HEADERS = re.compile(
    r"^(unistd|poll|fcntl|termios|dirent|dlfcn|pthread|libudev|pwd|grp)\.h$|^(sys|linux|xcb|systemd)/")
QT_HEADERS = re.compile(r"^(Q[A-Za-z]+|Qt[A-Za-z]*/.*)$")
OS_MACRO = re.compile(r"^\s*#\s*(if|ifdef|ifndef|elif)\b.*\b(_WIN32|_WIN64|__linux__|__unix__|__APPLE__)\b")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folders(rel):
    return rel.split("/")[:-1]


def os_folder(rel):
    found = [part for part in folders(rel) if part in OS_FOLDERS]
    return found[-1] if found else None


def check(src):
    problems = []
    for top, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(top, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            module = rel.split("/")[0]
            system = os_folder(rel)
            with open(path, encoding="utf-8") as source:
                lines = source.read().splitlines()
            breaches = []
            for number, line in enumerate(lines, 1):
                where = f"src/{rel}:{number}"
                if system is None and OS_MACRO.match(line):
                    breaches.append(f"{where}: chooses a system outside linux/, win/, qt/: {line.strip()}")
                match = INCLUDE.match(line)
                if not match:
                    continue
                kind, header = match.groups()
                if kind == "<":
                    belongs = ("win" if WINDOWS_HEADERS.match(header) else
                               "linux" if POSIX_HEADERS.match(header) else
                               "qt" if QT_HEADERS.match(header) else None)
                    if belongs is None:
                        continue
                    if system is None:
                        breaches.append(f"{where}: system header <{header}> outside linux/, win/, qt/")
                    elif belongs in FOREIGN[system]:
                        breaches.append(f"{where}: <{header}> in a {system}/ folder")
                    continue
                if "/" not in header:
                    continue
                target = header.split("/")[0]
                target_system = os_folder(header)
                if target != module and target in LOWER and target not in LOWER.get(module, set()):
                    if not (target == "sim" and SIM_ENTRY.search(rel)):
                        breaches.append(f"{where}: {module}/ includes {header}: an arrow upwards")
                if target_system is not None:
                    if system is None:
                        breaches.append(f"{where}: includes {header} of a {target_system}/ folder outside one")
                    elif target_system in FOREIGN[system]:
                        breaches.append(f"{where}: a {system}/ file includes {header}")
            problems.extend(breaches)
    return problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, os.pardir, "src")
    if not os.path.isdir(src):
        print(f"no such folder: {src}", file=sys.stderr)
        return 2
    problems = check(src)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
