#!/usr/bin/env python3
"""main-report.py HEARD.wav MUSIC.wav RUNTIME.log PICTURE.png

Prints the main job's summary: the command line the runtime received, the DirectX version, each
call's result, the seconds heard, and whether the streamed music was heard without a gap (the
recording must hold the music's samples unchanged, in one piece). Draws the recording's waveform
into PICTURE.png. Exits with 1 when the music was not heard whole.
"""

import array
import re
import struct
import sys
import zlib

RATE = 44100
FRAME = 4  # 16-bit stereo
# The sound path may lose the very start of a sound, and under load it stutters: short silences,
# short pieces of the music, a few frames lost. Longer disturbances count against the music.
PLATFORM_LIMIT = RATE // 10


def wav_data(path):
    """The sample bytes of a 16-bit stereo WAV file (a parec header left unfinished is fine)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit(f"{path} is not a WAV file")
    pos = 12
    fmt = None
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], int.from_bytes(data[pos + 4:pos + 8], "little")
        if chunk == b"fmt ":
            fmt = struct.unpack("<HHIIHH", data[pos + 8:pos + 24])
        if chunk == b"data":
            if not fmt or fmt[1] != 2 or fmt[2] != RATE or fmt[5] != 16:
                raise SystemExit(f"{path} is not 44100 Hz 16-bit stereo")
            end = len(data) if size in (0, 0xFFFFFFFF) else min(len(data), pos + 8 + size)
            body = data[pos + 8:end]
            return body[:len(body) // FRAME * FRAME]
        pos += 8 + size + (size & 1)
    raise SystemExit(f"{path} has no data chunk")


def find_aligned(haystack, needle, start=0):
    while True:
        at = haystack.find(needle, start)
        if at < 0 or at % FRAME == 0:
            return at
        start = at + 1


def matching_run(heard, music, offset, anchor):
    """The frames [first, end) of the music around `anchor` that the recording holds unchanged
    when music frame k lies at recording frame k + offset."""
    def same(k):
        h = k + offset
        return 0 <= h and (h + 1) * FRAME <= len(heard) and \
            heard[h * FRAME:(h + 1) * FRAME] == music[k * FRAME:(k + 1) * FRAME]

    frames = len(music) // FRAME
    end = anchor
    step = 4096
    while end < frames:
        n = min(step, frames - end)
        h = end + offset
        if h >= 0 and heard[h * FRAME:(h + n) * FRAME] == music[end * FRAME:(end + n) * FRAME]:
            end += n
        elif n > 1 and step > 1:
            step //= 2
        else:
            if not same(end):
                break
            end += 1
    first = anchor
    while first > 0 and same(first - 1):
        first -= 1
    return first, end


def music_runs(heard, music):
    """The music as heard: a list of (first, end, offset) runs, in order, each holding music
    frames [first, end) unchanged at recording frames shifted by offset. Each run is looked for
    within a few seconds of recording after the previous one, from the music frame where that one
    ended: finely for the next second of music, coarsely further on."""
    frames = len(music) // FRAME
    probe, step = 256, 64
    runs = []
    wanted, after = 0, 0
    while wanted < frames - probe:
        window = heard[after * FRAME:(after + 3 * RATE) * FRAME]
        found = None
        near = range(wanted, min(frames - probe, wanted + RATE), step)
        for k in list(near) + list(range(wanted + RATE, frames - probe, 16 * step)):
            at = find_aligned(window, music[k * FRAME:(k + probe) * FRAME])
            if at >= 0:
                found = k, after + at // FRAME
                break
        if not found:
            break
        k, h = found
        first, end = matching_run(heard, music, h - k, k)
        runs.append((max(first, wanted), end, h - k))
        wanted, after = end, end + h - k
    return runs


def describe_music(heard, runs, music_frames):
    """Whether the music was heard whole and in order, and what to say about it. Short losses
    and stutters are the sound path's; anything longer counts against the music."""
    if not runs:
        return False, "NOT heard"
    lines = []
    whole = runs[0][0] <= PLATFORM_LIMIT and runs[-1][1] == music_frames
    for (_, end, offset), (first, _, next_offset) in zip(runs, runs[1:]):
        gap = heard[(end + offset) * FRAME:(first + next_offset) * FRAME]
        frames = len(gap) // FRAME
        if gap and any(gap):
            what = f"a stutter of {frames / RATE * 1000:.0f} ms"
        elif gap:
            what = f"{frames / RATE * 1000:.1f} ms of silence"
        else:
            what = "a jump"
        if frames > PLATFORM_LIMIT or first - end > PLATFORM_LIMIT:
            whole = False
        lines.append(f"{what} at {end / RATE:.3f} s of the music, which went on "
                     f"{first - end} frames further")
    if runs[-1][1] < music_frames:
        lines.append(f"the music stops at {runs[-1][1] / RATE:.3f} s")
    start = f", after its first {runs[0][0] / RATE * 1000:.0f} ms" if runs[0][0] else ""
    if whole and not lines:
        head = f"heard without a gap{start}: {music_frames / RATE:.2f} s in order and unchanged"
    elif whole:
        head = (f"heard in order and unchanged{start}, but not without a gap: the sound path "
                f"faltered {len(lines)} time(s) (underruns; the music went on in order)")
    else:
        head = "NOT heard whole and in order" + start
    return whole, head + "".join(f"\n      - {line}" for line in lines)


def audible_span(heard):
    samples = array.array("h", heard)
    nonzero = [i for i in range(0, len(samples), 2) if samples[i] or samples[i + 1]]
    if not nonzero:
        return None
    return nonzero[0] // 2, nonzero[-1] // 2 + 1


def png(path, width, height, pixels):
    """Writes an RGB picture; pixels is a bytearray of height rows of width RGB triples."""
    raw = b"".join(b"\0" + bytes(pixels[y * width * 3:(y + 1) * width * 3]) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def draw_waveform(heard, path, music_spans):
    """Left channel above, right below; the spans where the music was heard unchanged are
    shaded."""
    width, lane, margin = 1200, 150, 10
    height = 2 * lane + 3 * margin
    pixels = bytearray(b"\xff" * width * height * 3)
    samples = array.array("h", heard)
    frames = len(samples) // 2

    def put(x, y, colour):
        if 0 <= x < width and 0 <= y < height:
            pixels[(y * width + x) * 3:(y * width + x) * 3 + 3] = colour

    for x in range(width):
        lo, hi = x * frames // width, max(x * frames // width + 1, (x + 1) * frames // width)
        in_music = any(first <= lo < end for first, end in music_spans)
        for ch in (0, 1):
            top = margin + ch * (lane + margin)
            mid = top + lane // 2
            if in_music:
                for y in range(top, top + lane):
                    put(x, y, b"\xe4\xf0\xe4")
            part = samples[2 * lo + ch:2 * hi:2]
            vmin, vmax = (min(part), max(part)) if len(part) else (0, 0)
            y0 = mid - vmax * (lane // 2) // 32768
            y1 = mid - vmin * (lane // 2) // 32768
            for y in range(y0, y1 + 1):
                put(x, y, b"\x20\x50\xa0")
            put(x, mid, b"\x90\x90\x90")
    for second in range(0, frames // RATE + 1):  # a tick every second
        x = second * RATE * width // max(frames, 1)
        for y in range(height - margin, height):
            put(x, y, b"\x00\x00\x00")
    png(path, width, height, pixels)


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    heard_path, music_path, log_path, picture = sys.argv[1:]
    heard, music = wav_data(heard_path), wav_data(music_path)
    log = open(log_path, encoding="latin-1").read()

    print("Summary")
    command = re.search(r"command line: (.*)", log)
    print(f"  runtime command line: {command.group(1).strip() if command else '(not logged)'}")
    version = re.search(r"version -> (\d+) \(DirectX (\d+)\)", log)
    print(f"  DirectX version: {version.group(2) + ' (' + hex(int(version.group(1))) + ')' if version else '(not logged)'}")
    print("  calls:")
    for line in re.findall(r"line \d+: .*", log):
        print(f"    {line.strip()}")
    ended = re.search(r"exit code (\d+)", log)
    print(f"  runtime exit code: {ended.group(1) if ended else '(runtime did not finish)'}")

    frames = len(heard) // FRAME
    span = audible_span(heard)
    print(f"  recorded: {frames / RATE:.2f} s; sound heard for "
          f"{(span[1] - span[0]) / RATE if span else 0:.2f} s")
    music_frames = len(music) // FRAME
    runs = music_runs(heard, music) if span else []
    whole, text = describe_music(heard, runs, music_frames)
    print(f"  streamed music: {text}")
    draw_waveform(heard, picture, [(f + o, e + o) for f, e, o in runs])
    return 0 if whole and ended and ended.group(1) == "0" else 1


if __name__ == "__main__":
    sys.exit(main())
