"""The main job's picture of what was heard: the recording's two channels over a time axis in
seconds, the spans where the music was heard unchanged shaded, a title and a legend.

The waveform is drawn here pixel by pixel; the text is set by ImageMagick (a Debian package the
project installs) with the DejaVu font. Without them the picture keeps no text, and says so."""

import array
import struct
import subprocess
import zlib

RATE = 44100
CONVERT = "/usr/bin/convert"  # ImageMagick's; a `convert` elsewhere on PATH may be another program
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

WIDTH = 1200
LEFT, RIGHT = 64, 24  # margins around the plot: lane names on the left
TITLE = 44  # the title's band at the top
LANE, GAP = 150, 12
AXIS_Y = TITLE + 2 * LANE + GAP + 4
LEGEND_Y = AXIS_Y + 48
HEIGHT = LEGEND_Y + 30
PLOT = WIDTH - LEFT - RIGHT

WHITE = b"\xff\xff\xff"
HEARD = b"\xd2\xec\xd2"
WAVE = b"\x20\x50\xa0"
ZERO = b"\x90\x90\x90"
GRID = b"\xe2\xe2\xe2"
INK = b"\x00\x00\x00"


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = bytearray(WHITE * width * height)

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            at = (y * self.width + x) * 3
            self.pixels[at:at + 3] = colour

    def fill(self, x0, y0, x1, y1, colour):
        """The rectangle [x0, x1) x [y0, y1), cut to the canvas."""
        x0, x1 = max(x0, 0), min(x1, self.width)
        if x1 <= x0:
            return
        for y in range(max(y0, 0), min(y1, self.height)):
            at = (y * self.width + x0) * 3
            self.pixels[at:at + 3 * (x1 - x0)] = colour * (x1 - x0)

    def write_png(self, path):
        rows = (b"\0" + bytes(self.pixels[y * self.width * 3:(y + 1) * self.width * 3])
                for y in range(self.height))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(b"".join(rows), 9)))
            f.write(chunk(b"IEND", b""))


def lane_top(channel):
    return TITLE + channel * (LANE + GAP)


def second_step(seconds):
    """Seconds between two labelled ticks: at least 60 pixels apart."""
    for step in (0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 30, 60, 120, 300):
        if seconds <= 0 or step * PLOT / seconds >= 60:
            return step
    return 600


def tick_positions(frames):
    """(x, label) for each labelled tick of the time axis."""
    seconds = frames / RATE
    step = second_step(seconds)
    ticks = []
    for n in range(int(seconds / step + 1e-9) + 1):
        at = n * step
        ticks.append((LEFT + round(at * PLOT / seconds) if seconds else LEFT,
                      f"{at:.1f}" if step < 1 else str(round(at))))
    return ticks


def draw_lanes(canvas, samples, frames, music_spans, ticks):
    for x, _ in ticks:  # grid behind everything
        canvas.fill(x, TITLE, x + 1, lane_top(1) + LANE, GRID)
    for column in range(PLOT):
        lo = column * frames // PLOT
        hi = max(lo + 1, (column + 1) * frames // PLOT)
        in_music = any(first <= lo < end for first, end in music_spans)
        x = LEFT + column
        for channel in (0, 1):
            top = lane_top(channel)
            mid = top + LANE // 2
            if in_music:
                canvas.fill(x, top, x + 1, top + LANE, HEARD)
            part = samples[2 * lo + channel:2 * hi:2]
            low, high = (min(part), max(part)) if len(part) else (0, 0)
            canvas.fill(x, mid - high * (LANE // 2) // 32768, x + 1,
                        mid - low * (LANE // 2) // 32768 + 1, WAVE)
            canvas.put(x, mid, ZERO)
    for channel in (0, 1):  # a frame around each lane
        top = lane_top(channel)
        canvas.fill(LEFT, top, LEFT + PLOT, top + 1, ZERO)
        canvas.fill(LEFT, top + LANE - 1, LEFT + PLOT, top + LANE, ZERO)
        canvas.fill(LEFT, top, LEFT + 1, top + LANE, ZERO)
        canvas.fill(LEFT + PLOT - 1, top, LEFT + PLOT, top + LANE, ZERO)


def draw_axis(canvas, ticks):
    canvas.fill(LEFT, AXIS_Y, LEFT + PLOT, AXIS_Y + 1, INK)
    for x, _ in ticks:
        canvas.fill(x, AXIS_Y, x + 1, AXIS_Y + 6, INK)


def draw_legend_keys(canvas):
    canvas.fill(LEFT, LEGEND_Y + 2, LEFT + 28, LEGEND_Y + 16, HEARD)
    x = LEFT + 560
    for column, half in enumerate((2, 5, 7, 4, 6, 3, 7, 5, 2, 4, 6, 3, 1, 4, 6, 5, 2, 3, 1, 1)):
        canvas.fill(x + column, LEGEND_Y + 9 - half, x + column + 1, LEGEND_Y + 10 + half, WAVE)


def magick_text(text):
    """ImageMagick reads '@name' as a file and expands '%' and backslash escapes: keep text as is."""
    text = text.replace("\\", "\\\\").replace("%", "%%")
    return "\\" + text if text.startswith("@") else text


def labels(title, band, ticks):
    """(x, y, text, size, bold, centred) of every text in the picture."""
    texts = [(LEFT, 12, title, 15, True, False),
             (10, lane_top(0) + LANE // 2 - 8, "left", 12, False, False),
             (10, lane_top(1) + LANE // 2 - 8, "right", 12, False, False),
             (LEFT + PLOT // 2, AXIS_Y + 26, "time since the recording started (seconds)", 12,
              False, True),
             (LEFT + 36, LEGEND_Y + 1, band, 12, False, False),
             (LEFT + 596, LEGEND_Y + 1, "the recording: lowest and highest sample of each pixel",
              12, False, False)]
    texts += [(x, AXIS_Y + 8, text, 11, False, True) for x, text in ticks]
    return texts


def set_text(path, texts):
    command = [CONVERT, path, "-fill", "black"]
    for x, y, text, size, bold, centred in texts:
        offset = f"{x - WIDTH // 2:+d}{y:+d}" if centred else f"+{x}+{y}"
        command += ["-font", BOLD if bold else FONT, "-pointsize", str(size),
                    "-gravity", "North" if centred else "NorthWest",
                    "-annotate", offset, magick_text(text)]
    command.append(path)
    try:
        subprocess.run(command, check=True, capture_output=True, timeout=120)
    except (OSError, subprocess.SubprocessError) as error:
        print(f"  (the picture has no text: ImageMagick could not set it: {error})")


def draw(heard, path, music_spans, title, band):
    """heard: 16-bit stereo sample bytes at RATE; music_spans: [first, end) recording frames
    where the music was heard unchanged; title and band: the picture's title and what its shaded
    band means."""
    samples = array.array("h", heard)
    frames = len(samples) // 2
    ticks = tick_positions(frames)
    canvas = Canvas(WIDTH, HEIGHT)
    draw_lanes(canvas, samples, frames, music_spans, ticks)
    draw_axis(canvas, ticks)
    draw_legend_keys(canvas)
    canvas.write_png(path)
    set_text(path, labels(title, band, ticks))
