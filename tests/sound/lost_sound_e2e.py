#!/usr/bin/env python3
"""Sound that comes back, heard on the null sink: lost_sound_host plays sounds through the
shipped mixdeck.dll on Wine's real DirectSound, with its own DirectSound between them that loses a
buffer, or the whole device for two seconds, as real Windows does. Each case is recorded and
judged as the recorded-audio tests judge (tests/refhost/recording.py): wrong data fails at once, a
short platform skip lets the case run again. The sounds must be heard in order before and after
the loss, and the gap the loss left is measured and reported.

Usage: lost_sound_e2e.py CASE HOST DLL
       (cases: stream_once, stream_loop, static_after_loss, static_looped, stream_outage,
        static_outage, the last two with the device gone for two seconds;
        figures prints the gap of every case and what the status question costs a tick)
Environment (set by ctest): WINE_RUN, BUILD_DIR, SOURCE_DIR, WINE_ARCH.
"""

import os
import re
import shutil
import sys

SOURCE_DIR = os.environ["SOURCE_DIR"]
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "refhost"))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "support"))
import recording  # noqa: E402
import wine_programs  # noqa: E402
from recording import RATE, Findings  # noqa: E402
from wine_programs import windows_path  # noqa: E402

BUILD_DIR = os.path.realpath(os.environ["BUILD_DIR"])
PROGRAM_TIMEOUT = 90
BUFFER = 2 * RATE  # a stream buffer: streamSeconds 2
TICK = RATE // 10  # about one timer period, 99 ms, and the play cursor's 10 ms steps


def seconds(s):
    return int(round(s * RATE))


SOUNDS = {"once.wav": (1, seconds(4.0)), "loop.wav": (2, seconds(2.7)),
          "effect.wav": (3, seconds(0.5))}


class Run:
    """What one run of the host left: its events (seconds since it began), the recording's
    segments, and where the recording's clock stands against the host's."""

    def __init__(self, events, segs):
        self.events, self.segs = events, segs
        first = next((s for s in segs if s.kind == "data"), None)
        # The first sound starts at the first event "play", a few milliseconds late.
        self.offset = (first.start / RATE - events["play"]) if first else 0.0

    def frame(self, name):
        """The event's place in the recording, in frames."""
        return int(round((self.events[name] + self.offset) * RATE))

    def data(self, tag):
        return [s for s in self.segs if s.kind == "data" and s.tag == tag]


def split_at_loss(run, tag, findings, loss="lost"):
    """The sound's runs before and after the loss: the break nearest after the loss's place.
    Answers (before, after, gap in frames, frames heard again) or None."""
    data = run.data(tag)
    at = run.frame(loss)
    for a, b in zip(data, data[1:]):
        if a.end >= at - TICK and b.start > a.end:
            return a, b, b.start - a.end, a.last + 1 - b.first
    findings.error(f"sound {tag}: no break near the loss at {at / RATE:.3f}s: {data}")
    return None


def segs_between(segs, start, end):
    return [s for s in segs if start <= s.start < end]


def check_parts(run, tag, looping, findings, resume, what):
    """The sound in order up to the loss and from where it went on; `resume(a, b)` judges the
    frame it went on from. Answers the gap in seconds, or None."""
    length = SOUNDS_BY_TAG[tag]
    parts = split_at_loss(run, tag, findings)
    if not parts:
        return None
    a, b, gap, again = parts
    recording.check_order(segs_between(run.segs, 0, b.start), tag, length, looping, findings)
    resume(a, b, findings)
    recording.check_order(segs_between(run.segs, b.start, len(run.segs) * RATE * 1000), tag,
                          length, looping, findings, start=b.first)
    findings.note(f"{what}: {gap / RATE * 1000:.0f} ms of silence after the loss, going on at "
                  f"frame {b.first} ({again:+d} frames heard again)")
    return gap / RATE


SOUNDS_BY_TAG = {tag: frames for tag, frames in SOUNDS.values()}


def from_listener(a, b, findings):
    """A stream goes on from where its listener was at the tick before the loss: at most half a
    buffer back, and forward by no more than the platform may skip."""
    back = a.last + 1 - b.first
    if back > BUFFER // 2:
        findings.error(f"stream went on {back} frames back, more than half a buffer")
    elif back < -recording.PLATFORM_SKIP_FRAMES:
        findings.error(f"stream went on {-back} frames ahead: data skipped")
    elif back < 0:
        findings.skip(f"stream went on {-back} frames ahead", ("resume", a.last))


def from_start(a, b, findings):
    """A looped static sound starts again from its beginning."""
    if b.first > recording.START_LOSS_FRAMES:
        findings.error(f"static sound went on at frame {b.first}, not from its start")


def check_stream_once(run, findings):
    gap = check_parts(run, 1, False, findings, from_listener, "one-shot stream")
    data = run.data(1)
    if data and data[-1].last != SOUNDS["once.wav"][1] - 1:
        findings.error(f"the stream's last frame heard is {data[-1].last}: it did not end whole")
    return gap


def check_stream_loop(run, findings):
    return check_parts(run, 2, True, findings, from_listener, "looping stream")


def check_static_after_loss(run, findings):
    length = SOUNDS["effect.wav"][1]
    between = run.frame("play-again") - TICK
    before = segs_between(run.segs, 0, between)
    after = segs_between(run.segs, between, 1 << 62)
    for part, name in ((before, "before"), (after, "after")):
        if recording.check_order(part, 3, length, False, findings):
            findings.error(f"the static sound played once started over ({name} its loss)")
        played = [s for s in part if s.kind == "data" and s.tag == 3]
        if played and played[-1].last != length - 1:
            findings.error(f"the static sound {name} its loss ends at frame {played[-1].last}")
    first = [s for s in before if s.kind == "data" and s.tag == 3]
    second = [s for s in after if s.kind == "data" and s.tag == 3]
    if not first or not second:
        return None
    # The second play's start against the first's, less the time between the two calls: what
    # writing the sound again from its file added.
    extra = (second[0].start - first[0].start) / RATE - \
        (run.events["play-again"] - run.events["play"])
    findings.note(f"static played after its loss: heard {extra * 1000:+.0f} ms later than a "
                  "play of the sound that was not lost")
    return extra


def check_static_looped(run, findings):
    return check_parts(run, 3, True, findings, from_start, "looped static")


def check_outage(run, tag, resume, what, findings):
    gap = check_parts(run, tag, True, findings, resume, what)
    if gap is not None and gap < 1.9:
        findings.error(f"the {what} came back {gap:.3f}s after the loss, before the device")
    if "new-device" in run.events:
        findings.note(f"the new device came {run.events['new-device'] - run.events['lost']:.3f}s "
                      "after the loss")
    return gap


def check_stream_outage(run, findings):
    return check_outage(run, 2, from_listener, "stream across the outage", findings)


def check_static_outage(run, findings):
    return check_outage(run, 3, from_start, "looped static across the outage", findings)


CASES = {
    "stream_once": check_stream_once,
    "stream_loop": check_stream_loop,
    "static_after_loss": check_static_after_loss,
    "static_looped": check_static_looped,
    "stream_outage": check_stream_outage,
    "static_outage": check_static_outage,
}


def run_host(name, host, dll, work, record=True):
    """Runs the host on a case; answers (exit code, output, events, samples or None)."""
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    for file, (tag, frames) in SOUNDS.items():
        recording.write_wav(os.path.join(work, file), recording.encoded_frames(tag, frames))
    shutil.copy(host, work)
    shutil.copy(dll, work)
    env = recording.sound_env(SOURCE_DIR, BUILD_DIR, os.environ["WINE_ARCH"])
    heard = os.path.join(work, "heard.wav")
    recorder = recording.Recorder(heard, env) if record else None
    try:
        env["WINE_RUN_NEEDS"] = "sound"
        env["WINE_RUN_TIMEOUT"] = str(PROGRAM_TIMEOUT)
        run = wine_programs.run(os.path.join(work, os.path.basename(host)),
                                windows_path(os.path.join(work, os.path.basename(dll))),
                                windows_path(work), name,
                                env=env, timeout=PROGRAM_TIMEOUT + 30, merged=True)
    finally:
        if recorder:
            recorder.stop()
    output = run.stdout.decode(errors="replace")
    events = {m.group(1): int(m.group(2)) / 1000
              for m in re.finditer(r"^event (\S+) (\d+)", output, re.M)}
    samples = recording.read_recording(heard) if record else None
    return run.returncode, output, events, samples


def run_once(name, host, dll, folder, attempt):
    findings = Findings()
    code, output, events, samples = run_host(name, host, dll,
                                             os.path.join(folder, f"attempt{attempt}"))
    if code != 0 or "WRONG" in output:
        findings.error(f"lost_sound_host ended with {code}:\n{output}")
        return findings, output, None
    if not recording.audible(samples):
        findings.skip("the recording is silent: nothing reached the null sink", "silent")
        return findings, output, None
    segs = recording.segments(samples, set(SOUNDS_BY_TAG))
    recording.check_no_foreign(segs, findings)
    measured = CASES[name](Run(events, segs), findings)
    return findings, output, measured


def judge(name, host, dll):
    """Runs a case as the recorded-audio tests do; answers (exit code, the measured figure of the
    run that passed)."""
    folder = os.path.join(BUILD_DIR, "tests", "sound", "lost", name)
    return recording.run_attempts(
        name, folder, lambda attempt: run_once(name, host, dll, folder, attempt))


def figures(host, dll):
    """The gap each kind of loss leaves, and the status question's cost per tick."""
    rows = []
    for name in CASES:
        code, measured = judge(name, host, dll)
        if code:
            return code
        rows.append((name, measured))
    code, output, _, _ = run_host("figures", host, dll,
                                  os.path.join(BUILD_DIR, "tests", "sound", "lost", "figures"),
                                  record=False)
    cost = re.search(r"^cost (.*)$", output, re.M)
    if code or not cost:
        print(output)
        return 1
    print()
    for name, measured in rows:
        print(f"{name}: {measured * 1000:.0f} ms")
    values = dict(zip(cost.group(1).split()[::2], map(float, cost.group(1).split()[1::2])))
    print(f"ticks {values['ticks']:.0f}: a tick {values['tick_us']:.1f} us, the status question "
          f"{values['status_per_tick_us']:.1f} us of it ({values['status_calls_per_tick']:.2f} "
          f"calls of {values['status_us']:.2f} us; a position query {values['position_us']:.2f} "
          f"us): {values['status_per_tick_us'] / values['tick_us']:.2f} of the tick, "
          f"{values['status_us'] / values['position_us']:.2f} x a position query")
    return 0


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in list(CASES) + ["figures"]:
        print(__doc__)
        return 2
    name, host, dll = sys.argv[1:]
    if name == "figures":
        return figures(host, dll)
    return judge(name, host, dll)[0]


if __name__ == "__main__":
    sys.exit(main())
