#!/usr/bin/env python3
"""The main job's report on made-up recordings: the music is found wherever the runtime's start
put it, and the picture carries its title and labels."""

import os
import random
import runpy
import subprocess
import sys
import tempfile
import unittest
import wave

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib",
                      "main-report.py")
sys.path.insert(0, os.path.dirname(SCRIPT))
import heard_picture  # noqa: E402

RATE = 44100
LOG = """   0.004 command line: "VL60" "Z:\\main\\TOUR.EXE"
   0.025 book: Z:\\main\\TOUR.EXE (compiled book, book at offset 21504, 1482358 bytes)
   1.514 line 6: static.load 0 "effect.wav" -> 1
   1.517 line 8: stream.load 0 "music.wav" -> 1
   1.525 line 10: static.play 0 0 -> 1
   2.228 line 13: stream.play 0 0 -> 1
  12.691 line 21: static.play 0 0 -> 1
  13.613 exit code 0
"""


def write_wav(path, frames):
    with wave.open(path, "wb") as f:
        f.setnchannels(2)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(frames)


def darkest(picture, top, bottom):
    """The darkest pixel's intensity (0 black, 1 white) in the picture's rows [top, bottom)."""
    return float(subprocess.run(
        [heard_picture.CONVERT, picture, "-crop", f"{heard_picture.WIDTH}x{bottom - top}+0+{top}",
         "+repage", "-format", "%[fx:minima.intensity]", "info:"],
        check=True, capture_output=True, text=True, timeout=60).stdout)


class MainReportTest(unittest.TestCase):
    def report(self, folder, silence_before):
        music = random.Random(7).randbytes(2 * RATE * 4)
        paths = [os.path.join(folder, name)
                 for name in ("heard.wav", "music.wav", "TOUR.log", "heard.png")]
        write_wav(paths[0], bytes(4 * int(silence_before * RATE)) + music + bytes(4 * RATE))
        write_wav(paths[1], music)
        with open(paths[2], "w") as f:
            f.write(LOG)
        return subprocess.run([sys.executable, SCRIPT, *paths], capture_output=True, text=True,
                              timeout=300)

    def test_music_is_found_however_late_it_starts(self):
        for silence in (0.5, 2.9, 4.0, 9.0):
            with self.subTest(silence=silence), tempfile.TemporaryDirectory() as folder:
                run = self.report(folder, silence)
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                self.assertIn("heard without a gap: 2.00 s in order and unchanged", run.stdout)

    def test_picture_has_its_title_and_axis_labels(self):
        with tempfile.TemporaryDirectory() as folder:
            run = self.report(folder, 1.0)
            self.assertNotIn("no text", run.stdout)
            picture = os.path.join(folder, "heard.png")
            self.assertLess(darkest(picture, 0, heard_picture.TITLE), 0.3, "no title")
            self.assertLess(darkest(picture, heard_picture.AXIS_Y + 8, heard_picture.LEGEND_Y),
                            0.3, "no labels under the time axis")

    def test_title_names_what_was_played_and_how_long(self):
        picture_title = runpy.run_path(SCRIPT)["picture_title"]
        self.assertEqual(picture_title(LOG, "music.wav", 8.0, 15.7),
                         "TOUR.EXE played effect.wav (static) and music.wav (stream, 8.00 s): "
                         "15.70 s recorded from the null sink")
        self.assertEqual(picture_title("", "music.wav", 8.0, 1.0),
                         "the book played nothing: 1.00 s recorded from the null sink")


if __name__ == "__main__":
    unittest.main()
