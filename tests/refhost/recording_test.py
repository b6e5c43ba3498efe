#!/usr/bin/env python3
"""The recording analyser tells the library's faults (repeated, dropped, foreign data) from the
sound path's underruns (silence, then the data going on a little further)."""

import array
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import recording  # noqa: E402

LENGTH = 100000
SOUND = recording.encoded_frames(1, LENGTH)


def frames(first, end):
    return SOUND[2 * first:2 * end]


def silence(count):
    return array.array("h", bytes(4 * count))


def heard(*parts):
    samples = array.array("h")
    for part in parts:
        samples.extend(part)
    return samples


class CheckOrderTest(unittest.TestCase):
    def test_cases(self):
        cases = [
            # name, recording, seams, errors, skips
            ("two clean seams", heard(silence(10), frames(0, LENGTH), frames(0, LENGTH),
                                      frames(0, 500), silence(20)), 2, 0, 0),
            ("data heard again", heard(frames(0, 600), frames(300, LENGTH)), 0, 1, 0),
            ("a few frames lost", heard(frames(0, 400), frames(406, LENGTH)), 0, 0, 1),
            ("seam cut short", heard(frames(0, 900), frames(0, LENGTH)), 0, 1, 0),
            ("half a buffer skipped", heard(frames(0, 100), frames(44200, 44300)), 0, 1, 0),
            ("underrun, data goes on", heard(frames(0, 400), silence(50), frames(420, LENGTH)),
             0, 0, 1),
            ("silence, then a half buffer again",
             heard(frames(0, 10000), silence(50), frames(100, LENGTH)), 0, 1, 0),
            ("stutter: silence, then a little again",
             heard(frames(0, 400), silence(50), frames(380, LENGTH)), 0, 0, 1),
            ("a little again without silence", heard(frames(0, 400), frames(380, LENGTH)), 0, 1, 0),
            ("foreign frames next to silence",
             heard(frames(0, 400), silence(9), array.array("h", [5, 5]), frames(401, 500)), 0, 0, 2),
            ("start lost", heard(silence(5), frames(30, LENGTH)), 0, 0, 0),
            ("foreign frames", heard(frames(0, 400), array.array("h", [5, 5]), frames(401, 500)),
             0, 1, 1),
            ("frames lost across a seam", heard(frames(0, LENGTH - 30), silence(40),
                                                frames(72, LENGTH)), 1, 0, 1),
            ("frames lost just after a seam", heard(frames(0, LENGTH), frames(102, LENGTH)),
             1, 0, 1),
            ("a seam far from the end", heard(frames(0, LENGTH - 20000), frames(0, 500)), 0, 1, 0),
        ]
        for name, samples, seams, errors, skips in cases:
            self.check(name, samples, seams, errors, skips)

    def test_the_first_pass_of_a_short_loop_may_end_in_silence(self):
        short = 300
        cases = [
            # name, recording, seams, errors, skips
            ("then back to back", heard(frames(0, short), silence(700), frames(0, short),
                                        frames(0, short), frames(0, short)), 3, 0, 0),
            ("holes later on", heard(frames(0, short), silence(700), frames(0, short),
                                     silence(200), frames(0, short)), 2, 0, 1),
            ("a first gap of the wrong length", heard(frames(0, short), silence(700 + 5000),
                                                      frames(0, short)), 1, 0, 1),
        ]
        for name, samples, seams, errors, skips in cases:
            self.check(name, samples, seams, errors, skips, short, first_gap=700)

    def check(self, name, samples, seams, errors, skips, length=LENGTH, first_gap=0):
        with self.subTest(name):
            findings = recording.Findings()
            segs = recording.segments(samples, {1})
            recording.check_no_foreign(segs, findings)
            self.assertEqual(seams, recording.check_order(segs, 1, length, True, findings,
                                                          first_gap))
            self.assertEqual(errors, len(findings.errors), findings.errors)
            self.assertEqual(skips, len(findings.skips), findings.skips)

    def test_a_missing_sound_is_an_error(self):
        findings = recording.Findings()
        recording.check_order(recording.segments(silence(100), {1}), 1, LENGTH, False, findings)
        self.assertEqual(["sound 1 was not heard at all"], findings.errors)


class SamePlaceTest(unittest.TestCase):
    def test_frames_of_one_sound_match_within_64_frames(self):
        self.assertTrue(recording.same_place((1, 1000), (1, 1064)))
        self.assertFalse(recording.same_place((1, 1000), (1, 1065)))
        self.assertFalse(recording.same_place((1, 1000), (2, 1000)))
        self.assertTrue(recording.same_place((1, "seam"), (1, "seam")))
        self.assertFalse(recording.same_place("static at 0 dB", "stream at 0 dB"))


if __name__ == "__main__":
    unittest.main()
