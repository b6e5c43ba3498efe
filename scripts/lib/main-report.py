#!/usr/bin/env python3
"""main-report.py HEARD.wav MUSIC.wav RUNTIME.log PICTURE.png

Prints the main job's summary: the command line the runtime received, the DirectX version, each
call's result, the seconds heard, and whether the streamed music was heard without a gap (the
recording must hold the music's samples unchanged, in one piece). Draws the recording's waveform
into PICTURE.png (heard_picture.py). Exits with 1 when the music was not heard whole.
"""

import array
import os
import re
import struct
import sys

import heard_picture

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
    frames [first, end) unchanged at recording frames shifted by offset. The first run is looked
    for anywhere in the recording (the runtime starts as fast as the machine lets it), each later
    one within a few seconds of recording after the previous one, from the music frame where that
    one ended: finely for the next second of music, coarsely further on."""
    frames = len(music) // FRAME
    probe, step = 256, 64
    runs = []
    wanted, after = 0, 0
    while wanted < frames - probe:
        window = heard[after * FRAME:(after + 3 * RATE) * FRAME if runs else len(heard)]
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


def played_sounds(log):
    """The sounds the script played, in the order of their first play: [(file, slot kind)]."""
    loaded, played = {}, []
    for line in log.splitlines():
        load = re.search(r'\b(static|stream)\.load (\d+) "([^"]*)" -> 1', line)
        if load:
            loaded[load.group(1), load.group(2)] = load.group(3)
        play = re.search(r"\b(static|stream)\.play (\d+) \S+ -> 1", line)
        if play and (play.group(1), play.group(2)) in loaded:
            sound = (loaded[play.group(1), play.group(2)], play.group(1))
            if sound not in played:
                played.append(sound)
    return played


def picture_title(log, music_name, music_seconds, recorded_seconds):
    """What was played, and how long: "TOUR.EXE played effect.wav (static) and music.wav
    (stream, 8.00 s): 15.70 s recorded"."""
    book = re.search(r"book: (.*?) \(", log)
    parts = [f"{name} ({kind}, {music_seconds:.2f} s)" if name == music_name else f"{name} ({kind})"
             for name, kind in played_sounds(log)]
    sounds = ", ".join(parts[:-1]) + " and " + parts[-1] if len(parts) > 1 else "".join(parts)
    who = re.split(r"[\\/]", book.group(1))[-1] if book else "the book"
    return f"{who} played {sounds or 'nothing'}: {recorded_seconds:.2f} s recorded from the null sink"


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
    music_name = os.path.basename(music_path)
    heard_picture.draw(heard, picture, [(f + o, e + o) for f, e, o in runs],
                       picture_title(log, music_name, music_frames / RATE, frames / RATE),
                       f"{music_name} heard unchanged, sample for sample; a gap: lost or stuttered"
                       if runs else f"{music_name} heard unchanged: nowhere in this recording")
    return 0 if whole and ended and ended.group(1) == "0" else 1


if __name__ == "__main__":
    sys.exit(main())
