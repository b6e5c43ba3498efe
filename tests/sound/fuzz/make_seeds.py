#!/usr/bin/python3
"""Writes the seed inputs of the library's fuzz targets: WAV files for wave_reader_fuzz, and
for exports_fuzz programs that play them as a host would, with the mishaps a machine brings.

usage: make_seeds.py CORPUS_FOLDER   (the folder that holds one folder per target)
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fuzz"))
from seed_files import write_seeds  # noqa: E402


def chunk(cid, body):
    return cid + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def fmt(channels, bits, rate, extra=b""):
    block = channels * bits // 8
    return struct.pack("<HHIIHH", 1, channels, rate, rate * block, block, bits) + extra


def riff(chunks, form=b"WAVE"):
    body = form + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


PATTERN = bytes((i * 7 + 3) % 251 for i in range(3000))

WAVES = {
    "minimal-8bit-mono": riff([chunk(b"fmt ", fmt(1, 8, 100)), chunk(b"data", PATTERN[:300])]),
    "stereo-16bit": riff([chunk(b"fmt ", fmt(2, 16, 50)), chunk(b"data", PATTERN[:2000])]),
    "data-before-fmt": riff([chunk(b"data", PATTERN[:120]), chunk(b"fmt ", fmt(1, 8, 30))]),
    "list-odd-before-data": riff([chunk(b"fmt ", fmt(1, 8, 40)), chunk(b"LIST", b"INFOabc"),
                                  chunk(b"data", PATTERN[:501])]),
    "fmt-18": riff([chunk(b"fmt ", fmt(1, 16, 20, b"\0\0")), chunk(b"data", PATTERN[:64])]),
    "data-declares-more": riff([chunk(b"fmt ", fmt(1, 8, 25)),
                                b"data" + struct.pack("<I", 5000) + PATTERN[:200]]),
    "short-loop": riff([chunk(b"fmt ", fmt(1, 8, 1000)), chunk(b"data", PATTERN[:5])]),
    "float-tag": riff([chunk(b"fmt ", struct.pack("<HHIIHH", 3, 1, 100, 400, 4, 32)),
                       chunk(b"data", PATTERN[:40])]),
    "no-data": riff([chunk(b"fmt ", fmt(1, 8, 100))]),
    # An odd byte rate and data of odd length: a stream buffer of odd length.
    "odd-buffer": riff([chunk(b"fmt ", fmt(1, 8, 101)), chunk(b"data", PATTERN[:1001])]),
}

# exports_fuzz's byte code (exports_fuzz.cpp, ProgramRun::step).
INIT, KILL, OVERRIDE, VERSION = 0, 1, 2, 3
STATIC = {"load": 4, "play": 5, "stop": 6, "frequency": 7, "volume": 8, "pan": 9, "position": 10}
STREAM = {"load": 11, "play": 12, "stop": 13, "frequency": 14, "volume": 15, "pan": 16,
          "playing": 17, "position": 18}
TICK, CURSOR, MISHAP = 19, 21, 23


def dword(value):
    return struct.pack("<I", value & 0xFFFFFFFF)


def program(*steps):
    return b"".join(steps)


def init():
    return bytes([INIT, 0])


def load(kind, slot, image):
    return bytes([kind["load"], slot, 2 + image])


def play(kind, slot, loop):
    return bytes([kind["play"], slot]) + dword(loop)


def call(kind, name, slot, value=None):
    return bytes([kind[name], slot]) + (dword(value) if value is not None else b"")


def override(code, value16, value32=0):
    return bytes([OVERRIDE, code]) + dword(value16) + dword(value32)


def tick():
    return bytes([TICK, 0])


def cursor(buffer, by):
    return bytes([CURSOR, buffer]) + struct.pack("<H", by)


def device_mishap(method, answer, target=0):
    return bytes([MISHAP, 0, method, answer, target])


def mmio_mishap(call_kind, skip, how):
    return bytes([MISHAP, 2, call_kind, skip, how])


# The mishaps of real Windows (exports_fuzz.cpp, ProgramRun::loss).
LOSS = 0xF0


def lose_buffer(buffer):
    return bytes([MISHAP, LOSS, 0, buffer])


def device_away(failures):
    """-1: until device_back."""
    return bytes([MISHAP, LOSS, 1, 3 if failures < 0 else failures])


def device_back():
    return bytes([MISHAP, LOSS, 2, 0])


def lost_once(method, target=0, no_driver=False):
    """The next call of a method (its place in scriptedCalls) answers a loss: on the device (0),
    on buffers made from then on (1), or on the first buffer made (2)."""
    which = next(w for w in range(0x80 if no_driver else 0, 0x100) if w % 3 == target)
    return bytes([MISHAP, LOSS, 3, which, method])


def file_changes(file, how):
    return bytes([MISHAP, LOSS, 5, file, how])


def time_passes(milliseconds):
    return bytes([MISHAP, 5]) + struct.pack("<H", milliseconds)


def exports_input(images, steps, trace=0):
    header = bytes([len(images) | trace << 2])
    for image in images:
        header += struct.pack("<H", len(image)) + image
    return header + steps


def playing_stream():
    # A stream played while the cursor moves a quarter of its 200-byte buffer a tick.
    return program(override(3, 1), init(), load(STREAM, 0, 0), play(STREAM, 0, 0),
                   *[cursor(1, 50) + tick() for _ in range(12)],
                   call(STREAM, "position", 0), call(STREAM, "playing", 0), bytes([KILL]))


EXPORTS = {
    "static-play": exports_input(
        [WAVES["minimal-8bit-mono"]],
        program(init(), load(STATIC, 0, 0), play(STATIC, 0, 1), call(STATIC, "frequency", 0, 22050),
                call(STATIC, "volume", 0, -600), call(STATIC, "pan", 0, 10001),
                call(STATIC, "position", 0), call(STATIC, "stop", 0), bytes([KILL]))),
    "stream-to-the-end": exports_input([WAVES["minimal-8bit-mono"]], playing_stream(), trace=1),
    "stream-looping": exports_input(
        [WAVES["short-loop"], WAVES["stereo-16bit"]],
        program(override(3, 1), init(), load(STREAM, 1, 0), play(STREAM, 1, 1),
                load(STREAM, 2, 1), play(STREAM, 2, -1),
                *[cursor(2, 400) + cursor(3, 60) + tick() for _ in range(10)],
                call(STREAM, "stop", 1), call(STREAM, "stop", 2), bytes([KILL]))),
    "settings-and-counts": exports_input(
        [], program(override(9, 2), override(10, 0), override(7, 1), override(10, 1),
                    override(0, 0, 22050), override(8, 0), init(), override(8, 0),
                    override(11, 5), override(3, 0), bytes([KILL]), override(9, 16)), trace=2),
    "device-fails": exports_input(
        [WAVES["stereo-16bit"]],
        program(init(), device_mishap(1, 1, 1), load(STREAM, 0, 0), device_mishap(1, 0, 1),
                load(STREAM, 0, 0), play(STREAM, 0, 0), device_mishap(6, 2, 2), cursor(1, 60),
                tick(), device_mishap(3, 1, 0), load(STATIC, 3, 0), play(STATIC, 3, 0),
                bytes([KILL]))),
    "file-fails": exports_input(
        [WAVES["list-odd-before-data"]],
        program(override(3, 1), init(), load(STREAM, 0, 0), play(STREAM, 0, 1),
                mmio_mishap(2, 0, 0), *[cursor(1, 30) + tick() for _ in range(6)],
                mmio_mishap(5, 1, 1 | 8 << 1), *[cursor(1, 30) + tick() for _ in range(6)],
                call(STREAM, "stop", 0), bytes([KILL]))),
    # A host's Stop whose rewind of the file fails once the device has stopped: the stream
    # still plays by its flag, its buffer stands still, and the service goes on visiting it.
    "stop-fails-at-the-rewind": exports_input(
        [WAVES["list-odd-before-data"]],
        program(init(), load(STREAM, 0, 0), play(STREAM, 0, 1), cursor(1, 30), tick(),
                mmio_mishap(2, 3, 0), call(STREAM, "stop", 0), cursor(1, 30), tick(), tick(),
                call(STREAM, "playing", 0), call(STREAM, "stop", 0), bytes([KILL]))),
    # A static sound lost while idle, played again; lost while it loops, found by the tick.
    "static-lost-and-back": exports_input(
        [WAVES["minimal-8bit-mono"]],
        program(init(), load(STATIC, 0, 0), play(STATIC, 0, 0), lose_buffer(0), play(STATIC, 0, 0),
                play(STATIC, 0, 1), lose_buffer(0), tick(), tick(), call(STATIC, "position", 0),
                call(STATIC, "stop", 0), bytes([KILL]))),
    # Its file changed since Load, then lost: refused, the slot emptied.
    "static-file-changed-then-lost": exports_input(
        [WAVES["minimal-8bit-mono"], WAVES["stereo-16bit"]],
        program(init(), load(STATIC, 0, 0), load(STATIC, 1, 0), file_changes(0, 0x41),
                lose_buffer(0), lose_buffer(1), play(STATIC, 0, 0), play(STATIC, 0, 0),
                file_changes(0, 0), play(STATIC, 1, 0), bytes([KILL])), trace=1),
    # Its file cut short since Load, the same format: refused for its size.
    "static-file-cut-then-lost": exports_input(
        [WAVES["stereo-16bit"]],
        program(init(), load(STATIC, 0, 0), file_changes(0, 0x40), lose_buffer(0),
                play(STATIC, 0, 1), play(STATIC, 0, 1), bytes([KILL]))),
    # A stream lost while it plays, by the status, at a lock and at a position query.
    "stream-lost-while-playing": exports_input(
        [WAVES["stereo-16bit"]],
        program(override(3, 1), init(), load(STREAM, 0, 0), play(STREAM, 0, 0),
                *[cursor(1, 40) + tick() for _ in range(3)], lose_buffer(0), tick(),
                *[cursor(1, 40) + tick() for _ in range(2)], lost_once(1, 2), cursor(1, 60), tick(),
                lost_once(6, 2), tick(), *[cursor(1, 45) + tick() for _ in range(8)],
                call(STREAM, "position", 0), call(STREAM, "playing", 0), bytes([KILL]))),
    # The device gone for a while and back: calls during the outage, tries at a bounded rate.
    "device-away-and-back": exports_input(
        [WAVES["short-loop"], WAVES["minimal-8bit-mono"]],
        program(override(3, 1), init(), load(STREAM, 0, 0), play(STREAM, 0, 1), load(STATIC, 0, 1),
                play(STATIC, 0, 1), call(STATIC, "volume", 0, -300), cursor(1, 30), tick(),
                device_away(2), tick(), play(STATIC, 1, 0), call(STREAM, "playing", 0),
                call(STREAM, "position", 0), call(STREAM, "stop", 0), bytes([INIT, 0]),
                *[tick() for _ in range(6)], time_passes(600), tick(), time_passes(600), tick(),
                cursor(1, 30), tick(), call(STREAM, "stop", 0), bytes([KILL]))),
    # A device gone for good: dsKill frees everything; back, it starts afresh.
    "device-gone-then-kill": exports_input(
        [WAVES["stereo-16bit"]],
        program(init(), load(STREAM, 0, 0), play(STREAM, 0, 0), load(STATIC, 2, 0),
                device_away(-1), play(STATIC, 2, 0), override(8, 0), tick(), time_passes(900),
                tick(), bytes([KILL]), bytes([INIT, 0]), device_back(), bytes([INIT, 0]),
                load(STATIC, 2, 0), play(STATIC, 2, 0), bytes([KILL]))),
    # A device without a driver, and a new one that goes again while the sounds come back.
    "no-driver": exports_input(
        [WAVES["minimal-8bit-mono"]],
        program(override(7, 0), init(), load(STATIC, 0, 0), lost_once(3, 2, True),
                play(STATIC, 0, 0), lost_once(0, 0, True), play(STATIC, 0, 0), play(STATIC, 0, 0),
                bytes([KILL]))),
    "version": exports_input([], program(bytes([VERSION, 0x07, 0xFF]), bytes([VERSION, 0x0C, 0x08]),
                                         bytes([VERSION, 0x00, 0x00]), init(),
                                         bytes([VERSION, 0x25, 0x3F]))),
    "before-init-and-after-kill": exports_input(
        [WAVES["minimal-8bit-mono"]],
        program(load(STATIC, 0, 0), play(STREAM, 0, 1), bytes([KILL]), init(), bytes([KILL]),
                load(STATIC, 0, 0), call(STREAM, "playing", 0x83) + b"\x01\x00", tick())),
}


def main():
    write_seeds(sys.argv[1], "wave_reader_fuzz", WAVES)
    write_seeds(sys.argv[1], "exports_fuzz", EXPORTS)


if __name__ == "__main__":
    main()
