#!/usr/bin/python3
"""wl_pointer.py: a pointer for a headless wlroots compositor (sway), which has no input device.

Speaks the Wayland wire protocol directly and creates one virtual pointer
(zwlr_virtual_pointer_v1) on the compositor's seat, then reads commands from standard input,
one a line, until it ends:
    move X Y        the pointer to output pixel X, Y
    press | release the left button
    click X Y       move, press, release
Each command is followed by a round trip, so that it has reached the compositor when the next
line is read; "ok" is printed after each.
"""
import os
import socket
import struct
import sys
import time

BTN_LEFT = 0x110


class Connection:
    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.next_id = 2
        self.buffer = b""
        self.handlers = {}  # object id -> function(opcode, payload)

    def new_id(self):
        object_id = self.next_id
        self.next_id += 1
        return object_id

    def send(self, object_id, opcode, payload=b""):
        size = 8 + len(payload)
        self.sock.sendall(struct.pack("<II", object_id, (size << 16) | opcode) + payload)

    def read_events(self):
        data = self.sock.recv(65536)
        if not data:
            raise SystemExit("wl_pointer: the compositor closed the connection")
        self.buffer += data
        while len(self.buffer) >= 8:
            object_id, word = struct.unpack_from("<II", self.buffer)
            size = word >> 16
            if len(self.buffer) < size:
                break
            payload = self.buffer[8:size]
            self.buffer = self.buffer[size:]
            if object_id == 1 and (word & 0xFFFF) == 0:  # wl_display.error
                oid, code = struct.unpack_from("<II", payload)
                raise SystemExit(f"wl_pointer: protocol error {code} on object {oid}: "
                                 f"{string_at(payload, 8)[0]}")
            handler = self.handlers.get(object_id)
            if handler:
                handler(word & 0xFFFF, payload)

    def roundtrip(self):
        callback = self.new_id()
        done = []
        self.handlers[callback] = lambda opcode, payload: done.append(True)
        self.send(1, 0, struct.pack("<I", callback))  # wl_display.sync
        while not done:
            self.read_events()
        del self.handlers[callback]


def string_at(payload, offset):
    (length,) = struct.unpack_from("<I", payload, offset)
    text = payload[offset + 4:offset + 4 + length - 1].decode()
    return text, offset + 4 + (length + 3) // 4 * 4


def pack_string(text):
    raw = text.encode() + b"\0"
    return struct.pack("<I", len(raw)) + raw + b"\0" * ((4 - len(raw) % 4) % 4)


def main():
    display = os.environ.get("WAYLAND_DISPLAY", "wayland-0")
    if not display.startswith("/"):
        display = os.path.join(os.environ["XDG_RUNTIME_DIR"], display)
    conn = Connection(display)

    globals_ = {}
    registry = conn.new_id()

    def on_global(opcode, payload):
        if opcode == 0:
            (name,) = struct.unpack_from("<I", payload)
            interface, offset = string_at(payload, 4)
            (version,) = struct.unpack_from("<I", payload, offset)
            globals_[interface] = (name, version)

    conn.handlers[registry] = on_global
    conn.send(1, 1, struct.pack("<I", registry))  # wl_display.get_registry
    conn.roundtrip()

    def bind(interface, version):
        if interface not in globals_:
            raise SystemExit(f"wl_pointer: the compositor offers no {interface}")
        name, offered = globals_[interface]
        object_id = conn.new_id()
        conn.send(registry, 0, struct.pack("<I", name) + pack_string(interface) +
                  struct.pack("<II", min(version, offered), object_id))
        return object_id

    seat = bind("wl_seat", 1)
    manager = bind("zwlr_virtual_pointer_manager_v1", 1)
    pointer = conn.new_id()
    conn.send(manager, 0, struct.pack("<II", seat, pointer))  # create_virtual_pointer
    conn.roundtrip()

    # The output's size: the extent that absolute positions are given in.
    width, height = (int(v) for v in os.environ.get("WL_POINTER_EXTENT", "1280x1024").split("x"))

    def now():
        return int(time.monotonic() * 1000) & 0xFFFFFFFF

    def frame():
        conn.send(pointer, 4)

    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] in ("move", "click"):
            x, y = int(words[1]), int(words[2])
            conn.send(pointer, 1, struct.pack("<IIIII", now(), x, y, width, height))
            frame()
        if words[0] in ("press", "click"):
            conn.send(pointer, 2, struct.pack("<III", now(), BTN_LEFT, 1))
            frame()
        if words[0] in ("release", "click"):
            conn.send(pointer, 2, struct.pack("<III", now(), BTN_LEFT, 0))
            frame()
        conn.roundtrip()
        print("ok", flush=True)


if __name__ == "__main__":
    main()
