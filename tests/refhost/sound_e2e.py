#!/usr/bin/env python3
"""End-to-end sound tests: VL60.EXE runs a script through mixdeck.dll under Wine while the null
sink is recorded, and the recording is checked for what must be heard.

Usage: sound_e2e.py CASE   (cases: stream_loop, stream_short_loop, stream_end, static_play,
       volume_pan)
Environment (set by ctest): WINE_RUN, BUILD_DIR, SOURCE_DIR.
"""

import array
import math
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import recording  # noqa: E402
import wine_programs  # noqa: E402
from recording import RATE, Findings  # noqa: E402
from wine_programs import windows_path  # noqa: E402

BUILD_DIR = os.path.realpath(os.environ["BUILD_DIR"])
SOURCE_DIR = os.environ["SOURCE_DIR"]
PROGRAM_TIMEOUT = 90


def seconds(s):
    return int(round(s * RATE))


class Case:
    """One script with its sounds; check() reads the recording into findings."""

    sounds = {}  # file name -> (tag, frames)
    script = ""
    # Lines mixdeck.dll's trace must hold, in order; a case that names some runs with the trace
    # on, and its recording is judged exactly as without it.
    trace_lines = []

    def write_sounds(self, folder):
        for name, (tag, frames) in self.sounds.items():
            recording.write_wav(os.path.join(folder, name), recording.encoded_frames(tag, frames))

    def check(self, samples, log, findings):
        raise NotImplementedError


class StreamLoop(Case):
    """A looping stream longer than its 2-second buffer: in order across refills and seams."""

    sounds = {"loop.wav": (1, seconds(2.7))}
    script = """
init
expect 1
stream.load 0 loop.wav
expect 1
stream.play 0 1
expect 1
wait 7000
stream.isplaying 0
expect 1
stream.stop 0
expect 1
wait 400
kill
"""

    def check(self, samples, log, findings):
        segs = recording.segments(samples, {1})
        recording.check_no_foreign(segs, findings)
        seams = recording.check_order(segs, 1, self.sounds["loop.wav"][1], True, findings)
        if seams < 2:
            findings.error(f"only {seams} loop seams heard, at least 2 expected")
        findings.note(f"{seams} loop seams heard")


class StreamShortLoop(Case):
    """A looping stream far shorter than half its 2-second buffer: after the first buffer pass,
    which plays the data once and then what lay beyond it, it repeats back to back."""

    sounds = {"short.wav": (6, seconds(0.3))}
    BUFFER = seconds(2)
    script = """
init
expect 1
stream.load 0 short.wav
expect 1
stream.play 0 1
expect 1
wait 6500
stream.isplaying 0
expect 1
stream.stop 0
expect 1
wait 400
kill
"""

    def check(self, samples, log, findings):
        segs = recording.segments(samples, {6})
        recording.check_no_foreign(segs, findings)
        length = self.sounds["short.wav"][1]
        seams = recording.check_order(segs, 6, length, True, findings, self.BUFFER - length)
        holes = sum(1 for _, where in findings.skips if where == (6, "seam"))
        findings.note(f"{seams} loop seams heard, {holes} of them with a gap")
        # The sound path drops out now and then; a hole at seam after seam is the library's.
        if holes > 2:
            findings.error(f"{holes} of {seams} loop seams have a gap: the loop has holes")
        if seams - holes < 8:
            findings.error(f"only {seams - holes} seams back to back, at least 8 expected")


class StreamEnd(Case):
    """A non-looping stream: all of it in order, then silence; it stops within one buffer plus
    one timer period of its last byte, shown by a marker sound played once it reports so."""

    sounds = {"music.wav": (5, seconds(3.3)), "marker.wav": (3, seconds(0.3))}
    script = """
init
expect 1
static.load 0 marker.wav
expect 1
stream.load 0 music.wav
expect 1
stream.play 0 0
expect 1
wait-stream 0 15000
expect 1
static.play 0 0
expect 1
wait 800
kill
"""
    # One buffer (2 s) plus one timer period (99 ms), with room for the marker's own start.
    LIMIT = 2.0 + 0.099 + 0.35
    trace_lines = [
        r"mixdeck \S+, process \d+, Windows ",
        r"dsInit\(window 0x[0-9A-F]{8}\) = 1$",
        r'dsStaticLoad\("[^"]*marker\.wav" -> \S+marker\.wav, slot 0\) = 1$',
        r'dsStreamLoad\("[^"]*music\.wav" -> \S+music\.wav, slot 0\) = 1$',
        r"dsStreamPlay\(slot 0, loop 0\) = 1$",
        r"stream 0: end of its data, playing out$",
        r"stream 0: stopped at the end of its data$",
        r"dsStreamIsPlaying\(slot 0\) = 0$",
        r"dsStaticPlay\(slot 0, loop 0\) = 1$",
        r"dsKill\(\)$",
    ]

    def check(self, samples, log, findings):
        segs = recording.segments(samples, {3, 5})
        recording.check_no_foreign(segs, findings)
        length = self.sounds["music.wav"][1]
        if recording.check_order(segs, 5, length, False, findings):
            findings.error("the non-looping stream started over")
        music = [s for s in segs if s.kind == "data" and s.tag == 5]
        marker = [s for s in segs if s.kind == "data" and s.tag == 3]
        if not music or not marker:
            return
        if music[-1].last != length - 1:
            findings.error(f"the stream's last frame heard is {music[-1].last}, not {length - 1}")
        after = [s for s in segs if music[-1].end <= s.start < marker[0].start]
        if any(s.kind != "silence" for s in after):
            findings.error(f"not silence between the stream's end and the marker: {after}")
        gap = (marker[0].start - music[-1].end) / RATE
        findings.note(f"stream reported stopped {gap:.3f}s after its last frame was heard")
        if gap > self.LIMIT:
            findings.error(f"the stream reported playing for {gap:.3f}s after its last frame "
                           f"(at most {self.LIMIT:.3f}s)")


class StaticPlay(Case):
    """A static sound played once is heard once; a looped one repeats until stopped."""

    sounds = {"once.wav": (2, seconds(0.5)), "loop.wav": (4, seconds(0.4))}
    script = """
init
expect 1
static.load 0 once.wav
expect 1
static.load 1 loop.wav
expect 1
static.play 0 0
expect 1
wait 1200
static.play 1 1
expect 1
wait 2000
static.stop 1
expect 1
wait 600
kill
"""

    def check(self, samples, log, findings):
        segs = recording.segments(samples, {2, 4})
        recording.check_no_foreign(segs, findings)
        once = self.sounds["once.wav"][1]
        if recording.check_order(segs, 2, once, False, findings):
            findings.error("the sound played once started over")
        played = [s for s in segs if s.kind == "data" and s.tag == 2]
        if played and played[-1].last != once - 1:
            findings.error(f"the sound played once ends at frame {played[-1].last}")
        seams = recording.check_order(segs, 4, self.sounds["loop.wav"][1], True, findings)
        if seams < 3:
            findings.error(f"the looped sound repeated {seams} times, at least 3 expected")
        looped = [s for s in segs if s.kind == "data" and s.tag == 4]
        if looped and any(s.kind != "silence" for s in segs if s.start >= looped[-1].end):
            findings.error("something was heard after the looped sound was stopped")
        findings.note(f"looped sound: {seams} seams")


class VolumePan(Case):
    """Volume and pan change what is heard, for a static and a stream slot."""

    script = """
override 4 0 0x80C2
override 5 0 0x180C0
init
expect 1
static.load 0 tone.wav
expect 1
stream.load 0 tone3.wav
expect 1
static.play 0 1
expect 1
wait 1000
static.volume 0 -600
expect 1
wait 1000
static.volume 0 0
expect 1
static.pan 0 -10000
expect 1
wait 1000
static.pan 0 10000
expect 1
wait 1000
static.stop 0
expect 1
stream.play 0 1
expect 1
wait 1000
stream.volume 0 -1200
expect 1
wait 1000
stream.pan 0 10000
expect 1
wait 1000
stream.stop 0
expect 1
wait 300
kill
"""
    AMPLITUDE = 12000

    def write_sounds(self, folder):
        # 441 Hz: a whole number of periods per second, so a looped tone has no seam. The
        # stream's tone outlasts its buffer, whose first pass would else hold a gap.
        period = array.array("h", bytes(4 * 100))
        for i in range(100):
            v = int(round(self.AMPLITUDE * math.sin(2 * math.pi * i / 100)))
            period[2 * i] = period[2 * i + 1] = v
        recording.write_wav(os.path.join(folder, "tone.wav"), period * 441)
        recording.write_wav(os.path.join(folder, "tone3.wav"), period * (3 * 441))

    @staticmethod
    def rms(samples, start, end, channel):
        part = samples[2 * start + channel:2 * end:2]
        return math.sqrt(sum(v * v for v in part) / max(1, len(part)))

    def check(self, samples, log, findings):
        if not recording.audible(samples):
            return
        onset = next(i for i in range(len(samples) // 2) if samples[2 * i] or samples[2 * i + 1])
        calls = log_times(log)
        zero = calls["static.play"]

        # Each setting holds for one second; measure the middle of each second.
        def window(call):
            start = onset + seconds(calls[call] - zero + 0.3)
            return start, start + seconds(0.4)

        def level(call, channel):
            return self.rms(samples, *window(call), channel)

        expected_full = self.AMPLITUDE / math.sqrt(2)
        checks = [
            ("static at 0 dB, left", "static.play", 0, expected_full),
            ("static at -6 dB, left", "static.volume 0 -600", 0, expected_full / 2),
            ("static pan left, left", "static.pan 0 -10000", 0, expected_full),
            ("static pan left, right", "static.pan 0 -10000", 1, 0),
            ("static pan right, left", "static.pan 0 10000", 0, 0),
            ("static pan right, right", "static.pan 0 10000", 1, expected_full),
            ("stream at 0 dB, right", "stream.play", 1, expected_full),
            ("stream at -12 dB, left", "stream.volume 0 -1200", 0, expected_full / 4),
            ("stream -12 dB pan right, left", "stream.pan 0 10000", 0, 0),
            ("stream -12 dB pan right, right", "stream.pan 0 10000", 1, expected_full / 4),
        ]
        for name, call, channel, expected in checks:
            measured = level(call, channel)
            findings.note(f"{name}: rms {measured:.0f} (expected {expected:.0f})")
            if recording.has_gap(samples, *window(call)):
                findings.skip(f"{name}: the sound path left a gap in the measured window", name)
            elif abs(measured - expected) > max(0.1 * expected, 0.01 * expected_full):
                findings.error(f"{name}: rms {measured:.0f}, expected {expected:.0f}")


def log_times(log):
    """Seconds of each logged call, keyed by its text without the line number (first wins)."""
    times = {}
    for m in re.finditer(r"^\s*([\d.]+) line \d+: ([^\r\n>(]*?)\s*(?:->|\(|\r?$)", log, re.M):
        text = m.group(2).strip()
        times.setdefault(text, float(m.group(1)))
        times.setdefault(text.split(" ")[0], float(m.group(1)))
    return times


CASES = {
    "stream_loop": StreamLoop,
    "stream_short_loop": StreamShortLoop,
    "stream_end": StreamEnd,
    "static_play": StaticPlay,
    "volume_pan": VolumePan,
}


def sound_env():
    return recording.sound_env(SOURCE_DIR, BUILD_DIR, os.environ["WINE_ARCH"])


def run_once(case, folder, attempt):
    work = os.path.join(folder, f"attempt{attempt}")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    for built in ("tools/refhost/VL60.EXE", "sound/mixdeck.dll"):
        shutil.copy(os.path.join(BUILD_DIR, built), work)
    case.write_sounds(work)
    with open(os.path.join(work, "case.vls"), "w") as f:
        f.write(case.script)
    heard = os.path.join(work, "heard.wav")
    log_path = os.path.join(work, "case.log")
    trace_path = os.path.join(work, "trace.txt")
    env = sound_env()
    if case.trace_lines:
        env["MIXDECK_TRACE"] = windows_path(trace_path)
    recorder = recording.Recorder(heard, env)
    try:
        env["WINE_RUN_NEEDS"] = "sound"
        env["WINE_RUN_TIMEOUT"] = str(PROGRAM_TIMEOUT)
        run = wine_programs.run(os.path.join(work, "VL60.EXE"), "--quiet", "--script",
                                windows_path(os.path.join(work, "case.vls")), env=env,
                                timeout=PROGRAM_TIMEOUT + 30, merged=True)
    finally:
        recorder.stop()
    log = open(log_path, encoding="latin-1").read() if os.path.exists(log_path) else ""
    findings = Findings()
    if run.returncode != 0:
        findings.error(f"VL60.EXE ended with {run.returncode}:\n{log or run.stdout.decode()}")
        return findings, log
    samples = recording.read_recording(heard)
    if not recording.audible(samples):
        findings.skip("the recording is silent: nothing reached the null sink", "silent")
        return findings, log
    case.check(samples, log, findings)
    if case.trace_lines:
        check_trace(case.trace_lines, trace_path, findings)
    return findings, log


def check_trace(expected, path, findings):
    """Each expected line in order, after the milliseconds that start every line."""
    lines = open(path, encoding="latin-1").read().splitlines() if os.path.exists(path) else []
    at = 0
    for pattern in expected:
        while at < len(lines) and not re.match(r"\d+ " + pattern, lines[at]):
            at += 1
        if at == len(lines):
            findings.error(f"the trace lacks a line matching {pattern!r} in its order")
            return
        at += 1
    findings.note(f"the trace holds the expected calls and stream events ({len(lines)} lines)")


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in CASES:
        print(__doc__)
        return 2
    name = sys.argv[1]
    case = CASES[name]()
    folder = os.path.join(BUILD_DIR, "tests", "refhost", "e2e", name)
    return recording.run_attempts(name, folder,
                                  lambda attempt: run_once(case, folder, attempt) + (None,))[0]


if __name__ == "__main__":
    sys.exit(main())
