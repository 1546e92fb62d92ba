#!/usr/bin/env python3
"""The stream tests' fixture repeats: two runs of its generator give the same bytes, so the
release and the sanitizer builds decode the same samples."""
import os
import sys
import tempfile
import unittest

GEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "gen")
sys.path.insert(0, GEN)
import test_tone  # noqa: E402


class TestTone(unittest.TestCase):
    def test_two_runs_give_the_same_bytes(self):
        with tempfile.TemporaryDirectory() as d:
            got = []
            for k in range(2):
                ogg = os.path.join(d, f"{k}.ogg")
                test_tone.make(ogg, os.path.join(d, f"{k}.wav"))
                with open(ogg, "rb") as f:
                    got.append(f.read())
            self.assertGreater(len(got[0]), 1000)
            self.assertEqual(got[0], got[1])


if __name__ == "__main__":
    unittest.main()
