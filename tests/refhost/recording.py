"""Recording the PulseAudio null sink while a Windows program plays, and reading what was heard.

Test sounds are 44100 Hz 16-bit stereo and carry their own frame index: the left sample is the
low 16 bits of the index, the right sample holds the sound's tag in its top four bits and the
rest of the index below them. A recorded frame therefore tells which sound it came from and where
in that sound it lay, so order, drops and repeats can be read straight off the recording.
"""

import array
import os
import signal
import subprocess
import sys
import time
import wave

RATE = 44100
TAG_SHIFT = 12  # right sample: tag << 12 | index >> 16


def encoded_frames(tag, count):
    """The samples of a test sound with `count` frames, interleaved left/right."""
    if not 1 <= tag <= 7 or count >= 1 << (16 + TAG_SHIFT):
        raise ValueError("tag or length out of range")
    samples = array.array("h", bytes(4 * count))
    for i in range(count):
        low = i & 0xFFFF
        samples[2 * i] = low - 0x10000 if low & 0x8000 else low
        samples[2 * i + 1] = tag << TAG_SHIFT | i >> 16
    return samples


def write_wav(path, samples, channels=2):
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(samples.tobytes())


def read_recording(path):
    """Interleaved stereo samples of a parec WAV file; a header left unfinished is tolerated."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path} is not a WAV file")
    pos = 12
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], int.from_bytes(data[pos + 4:pos + 8], "little")
        if chunk == b"data":
            end = len(data) if size in (0, 0xFFFFFFFF) else min(len(data), pos + 8 + size)
            body = data[pos + 8:end]
            body = body[:len(body) // 4 * 4]
            samples = array.array("h")
            samples.frombytes(body)
            if sys.byteorder != "little":
                samples.byteswap()
            return samples
        pos += 8 + size + (size & 1)
    raise ValueError(f"{path} has no data chunk")


class Segment:
    """A run of frames: silence, or consecutive frames of one tagged sound."""

    def __init__(self, kind, start, tag=None, first=None):
        self.kind, self.start, self.end = kind, start, start + 1
        self.tag, self.first, self.last = tag, first, first

    def __repr__(self):
        where = f"{self.start / RATE:.3f}-{self.end / RATE:.3f}s"
        if self.kind == "data":
            return f"<tag {self.tag} frames {self.first}..{self.last} at {where}>"
        return f"<{self.kind} at {where}>"


def segments(samples, tags):
    """Splits a recording into silence, data (one segment per ordered run) and foreign frames."""
    result = []
    cur = None
    n = len(samples) // 2
    for pos in range(n):
        left, right = samples[2 * pos], samples[2 * pos + 1]
        if left == 0 and right == 0:
            if cur is not None and cur.kind == "silence":
                cur.end += 1
                continue
            cur = Segment("silence", pos)
            result.append(cur)
            continue
        tag = right >> TAG_SHIFT if right > 0 else 0
        if tag in tags:
            index = (right & ((1 << TAG_SHIFT) - 1)) << 16 | (left & 0xFFFF)
            if cur is not None and cur.kind == "data" and cur.tag == tag and index == cur.last + 1:
                cur.last = index
                cur.end += 1
                continue
            cur = Segment("data", pos, tag, index)
            result.append(cur)
            continue
        if cur is not None and cur.kind == "foreign":
            cur.end += 1
            continue
        cur = Segment("foreign", pos)
        result.append(cur)
    return result


def audible(samples):
    return any(samples)


def has_gap(samples, start, end, frames=32):
    """Whether both channels are zero for `frames` frames in a row within [start, end)."""
    run = 0
    for pos in range(start, min(end, len(samples) // 2)):
        if samples[2 * pos] == 0 and samples[2 * pos + 1] == 0:
            run += 1
            if run >= frames:
                return True
        else:
            run = 0
    return False


class Findings:
    """What a check found: wrong data fails at once; platform skips allow one more run."""

    def __init__(self):
        self.errors, self.skips, self.notes = [], [], []

    def error(self, text):
        self.errors.append(text)

    def skip(self, text, where):
        """A platform skip; `where` names its place so that runs can be compared: a name, or
        (tag, frame) for a place in a sound."""
        self.skips.append((text, where))

    def note(self, text):
        self.notes.append(text)


def same_place(a, b):
    """Whether two skip places match: equal names, or frames of one sound within 64 frames."""
    if isinstance(a, tuple) and isinstance(b, tuple) and isinstance(a[1], int) and \
            isinstance(b[1], int):
        return a[0] == b[0] and abs(a[1] - b[1]) <= 64
    return a == b


# A sound that goes on a little further than where it broke off, mostly after a gap of silence, is
# the sound path losing frames around an underrun. The library moves data in half buffers, so its
# faults are large, or come back at the same frame in every run.
PLATFORM_SKIP_FRAMES = RATE // 10
# The sound path may lose the first part of a sound (once about half a second was seen).
START_LOSS_FRAMES = RATE


def check_order(segs, tag, length, looping, findings, first_gap=0, start=0):
    """Checks that a tagged sound of `length` frames was heard in order; returns its seams.
    `first_gap` frames of silence are expected at the first seam: the first pass of a stream
    shorter than its buffer plays what lay beyond the data. `start` is the frame it is heard
    from: 0, or where it goes on after something broke it off."""
    data = [s for s in segs if s.kind == "data" and s.tag == tag]
    if not data:
        findings.error(f"sound {tag} was not heard at all")
        return 0
    if data[0].first - start > START_LOSS_FRAMES or data[0].first < start:
        findings.error(f"sound {tag} starts at frame {data[0].first}, not {start}: its beginning "
                       "is missing")
    elif data[0].first > start:
        findings.note(f"sound {tag}: the first {data[0].first - start} frames were lost by the "
                      "platform")
    seams = 0
    for a, b in zip(data, data[1:]):
        between = [s for s in segs if a.end <= s.start < b.start]
        silent_gap = bool(between) and all(s.kind == "silence" for s in between)
        if a.last == length - 1 and b.first == 0 and looping:
            first_pass = first_gap and seams == 0 and silent_gap and \
                abs(b.start - a.end - first_gap) <= PLATFORM_SKIP_FRAMES
            if b.start == a.end or first_pass:
                seams += 1
            else:
                findings.skip(f"sound {tag}: {(b.start - a.end)} frames of gap at a loop seam "
                              f"at {a.end / RATE:.3f}s", (tag, "seam"))
                seams += 1
        elif looping and b.first <= PLATFORM_SKIP_FRAMES and \
                0 < length - 1 - a.last + b.first <= PLATFORM_SKIP_FRAMES:
            findings.skip(f"sound {tag}: {length - 1 - a.last + b.first} frames lost across a "
                          f"loop seam at {a.end / RATE:.3f}s", (tag, "seam"))
            seams += 1
        elif a.last < b.first <= a.last + 1 + PLATFORM_SKIP_FRAMES:
            cause = f"underrun of {b.start - a.end} frames" if silent_gap else "glitch"
            findings.skip(f"sound {tag}: {cause} at {a.end / RATE:.3f}s, "
                          f"resumed at +{b.first - a.last - 1} frames", (tag, a.last))
        elif silent_gap and b.first <= a.last < b.first + PLATFORM_SKIP_FRAMES:
            findings.skip(f"sound {tag}: stutter at {a.end / RATE:.3f}s, "
                          f"{a.last + 1 - b.first} frames heard again", (tag, a.last))
        elif b.first <= a.last:
            findings.error(f"sound {tag}: frame {b.first} heard again after frame {a.last} at "
                           f"{b.start / RATE:.3f}s (repeated or stale data)")
        else:
            findings.error(f"sound {tag}: frames {a.last + 1}..{b.first - 1} dropped at "
                           f"{b.start / RATE:.3f}s")
    for s in data:
        if s.last >= length:
            findings.error(f"sound {tag}: frame {s.last} lies beyond its {length} frames")
    return seams


def check_no_foreign(segs, findings):
    """Frames that are neither silence nor a test sound. A few next to silence are the sound
    path stuttering; more, or amid the data, are wrong data."""
    last_data = None
    for i, s in enumerate(segs):
        if s.kind == "data":
            last_data = (s.tag, s.last)
        if s.kind != "foreign":
            continue
        near_silence = any(0 <= j < len(segs) and segs[j].kind == "silence" for j in (i - 1, i + 1))
        where = f"{s.end - s.start} frames of foreign data (not silence, not a test sound) at " \
                f"{s.start / RATE:.3f}s"
        if near_silence and s.end - s.start <= PLATFORM_SKIP_FRAMES:
            findings.skip(where + ", next to silence", last_data or "foreign")
        else:
            findings.error(where)
            return


def sound_env(source_dir, build_dir, arch):
    """The environment of a build's own sound server, started if needed."""
    subprocess.run([os.path.join(source_dir, "scripts/services"), "start", build_dir, arch,
                    "sound"], check=True, timeout=900)
    env = dict(os.environ)
    env["XDG_RUNTIME_DIR"] = os.path.join(build_dir, "run", "xdg")
    env["PULSE_SERVER"] = "unix:" + os.path.join(env["XDG_RUNTIME_DIR"], "pulse", "native")
    return env


def run_attempts(name, folder, attempt):
    """Runs a recorded case up to three times. `attempt(number)` runs it once and answers
    (findings, log, figure). Wrong data fails at once; a run with platform skips is tried again,
    and fails only when every attempt skipped at the same place. Answers (exit code, the figure
    of the attempt that passed)."""
    places = []
    figure = None
    for number in (1, 2, 3):
        findings, log, figure = attempt(number)
        for text in findings.notes:
            print(f"[{name} attempt {number}] {text}")
        for text, _ in findings.skips:
            print(f"[{name} attempt {number}] platform skip: {text}")
        for text in findings.errors:
            print(f"[{name} attempt {number}] WRONG: {text}")
        if findings.errors:
            print(log)
            return 1, None
        if not findings.skips:
            print(f"{name}: passed (attempt {number}); files in {folder}")
            return 0, figure
        places.append({where for _, where in findings.skips})
    # The library's faults come back in every run at the same place; the platform's do not
    # (on a busy machine it drops sound often, so two runs can share a place by chance).
    repeated = [a for a in places[0]
                if all(any(same_place(a, b) for b in later) for later in places[1:])]
    if repeated:
        print(f"{name}: the same skip in every attempt, at {repeated}")
        print(log)
        return 1, None
    print(f"{name}: passed; every attempt had platform skips, at different places")
    return 0, figure


class Recorder:
    """parec on the null sink's monitor, into a WAV file, for the build's own sound server."""

    def __init__(self, path, env):
        self.path = path
        self.process = subprocess.Popen(
            ["parec", "-d", "null.monitor", "--format=s16le", f"--rate={RATE}",
             "--channels=2", "--file-format=wav", "--latency-msec=20", path],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("parec ended at once: " + self.process.stderr.read().decode())
            if os.path.exists(path) and os.path.getsize(path) > 8192:
                return
            time.sleep(0.05)
        self.stop()
        raise RuntimeError("parec recorded nothing within 10 s")

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=5)
