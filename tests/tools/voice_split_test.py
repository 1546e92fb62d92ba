#!/usr/bin/env python3
"""The voice generator's split: one recipe per line, rewritten only when the line changed (so
ninja regenerates just that line), with the right takes; and the text the voice is given."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

GEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "gen")
sys.path.insert(0, GEN)
import voice_render  # noqa: E402
import voice_split  # noqa: E402


class VoiceSplit(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        d = self.dir.name
        self.lines, self.out = os.path.join(d, "lines.json"), os.path.join(d, "specs")
        self.stars, self.stress = os.path.join(d, "stars.json"), os.path.join(d, "stress.json")
        with open(self.stars, "w", encoding="utf-8") as f:
            json.dump({"блин": "б**н"}, f, ensure_ascii=False)
        with open(self.stress, "w", encoding="utf-8") as f:
            json.dump({"_": "note", "лопух": "лоп+ух"}, f, ensure_ascii=False)

    def tearDown(self):
        self.dir.cleanup()

    def split(self, lines, flat=False):
        with open(self.lines, "w", encoding="utf-8") as f:
            json.dump(lines, f, ensure_ascii=False)
        cmd = [sys.executable, os.path.join(GEN, "voice_split.py"), "--lines", self.lines, "--stars", self.stars,
               "--stress", self.stress, "--out", self.out] + (["--flat"] if flat else [])
        done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, check=True)
        return done.stdout.split(";") if done.stdout else [], done.stderr

    def recipe(self, lid):
        with open(os.path.join(self.out, lid + ".json"), encoding="utf-8") as f:
            return json.load(f)

    def test_takes_voices_and_skipped_lines(self):
        entries, warnings = self.split({
            "burn": [{"id": "burn_1", "text": "Ай, Блин!", "bleep": "Ай!"},
                     {"id": "burn_2", "text": "Лопух, ой.", "speaker": "babka"},
                     {"id": "burn_2", "text": "Повтор."},
                     {"id": "bad id", "text": "Нельзя."},
                     {"id": "burn_3"}],
            "odd": "not a pool"})
        self.assertEqual(entries, ["burn_1|pbs", "burn_2|p"])
        self.assertIn("'burn_2'", warnings)
        self.assertIn("'bad id'", warnings)
        self.assertEqual(self.recipe("burn_1")["beep"], ["блин"])
        self.assertEqual(self.recipe("burn_1")["say_b"], "Ай!")
        self.assertEqual(self.recipe("burn_2")["say"], "лоп+ух, ой.")
        self.assertNotEqual(self.recipe("burn_2")["voice"], self.recipe("burn_1")["voice"])
        self.assertEqual(self.recipe("burn_2")["voice"], voice_split.VOICES["babka"])

    def test_rewrites_only_changed_recipes_and_drops_gone_ones(self):
        lines = {"a": [{"id": "a_1", "text": "Раз."}, {"id": "a_2", "text": "Два."}, {"id": "a_3", "text": "Три."}]}
        self.split(lines)
        os.utime(os.path.join(self.out, "a_1.json"), ns=(1, 1))
        os.utime(os.path.join(self.out, "a_2.json"), ns=(1, 1))
        lines["a"][1]["text"] = "Два!"
        del lines["a"][2]
        self.split(lines)
        self.assertEqual(os.stat(os.path.join(self.out, "a_1.json")).st_mtime_ns, 1, "an unchanged line is left alone")
        self.assertNotEqual(os.stat(os.path.join(self.out, "a_2.json")).st_mtime_ns, 1)
        self.assertEqual(self.recipe("a_2")["say"], "Два!")
        self.assertFalse(os.path.exists(os.path.join(self.out, "a_3.json")))

    def test_flat_files_and_their_voice_key(self):
        entries, _ = self.split({"encounters": {"kiosk": {"lines": [
            {"id": "k_1", "text": "Пей, пей.", "voice": "kiosk", "speaker": "Тётя Зина"}]}}}, flat=True)
        self.assertEqual(entries, ["k_1|p"])
        self.assertEqual(self.recipe("k_1")["voice"], voice_split.VOICES["kiosk"], "voice, not the shown name")

    def test_an_encounter_array_voices_answers_and_speakers(self):
        entries, _ = self.split({"encounters": [
            {"id": "kiosk", "voice": "kiosk", "speaker": "Тётя Зина",
             "lines": [{"id": "k_t", "text": "Пей."}],
             "talks": [{"say": [{"use": "k_t"}, {"id": "k_me", "text": "Ага.", "who": "hero"}]}],
             "greets": [{"id": "k_g", "text": "Здрасьте!"}],
             "choices": [{"id": "soda", "text": "Газировку (3 коп.)", "cost": 3}]}]}, flat=True)
        self.assertEqual(sorted(entries), ["k_g|p", "k_me|p", "k_t|p", "kiosk_c_soda|p"])
        self.assertEqual(self.recipe("k_t")["voice"], voice_split.VOICES["kiosk"])
        for hero in ("k_me", "k_g", "kiosk_c_soda"):
            self.assertEqual(self.recipe(hero)["voice"], voice_split.VOICES["hero"], hero)
        self.assertEqual(self.recipe("kiosk_c_soda")["say"], "Газировку", "the price is only shown")
    def test_evening_remarks_are_lines_when_voiced(self):
        entries, _ = self.split({"table": [
            {"id": "t_1", "text": "Ели щи.", "bg_speaker": "Мама", "bg": "Блин, горячо!", "bg_bleep": "Ой, горячо!",
             "bg_voice": "mama"},
            {"id": "t_2", "text": "Пили чай.", "bg_speaker": "Радио", "bg": "Концерт."},
            {"id": "t_3", "text": "Спали.", "bg_voice": "papa"}]}, flat=True)
        self.assertEqual(entries, ["t_1|p", "t_1_bg|pbs", "t_2|p", "t_3|p"], "shown-only and empty remarks make none")
        self.assertEqual(self.recipe("t_1_bg")["voice"], voice_split.VOICES["mama"])
        self.assertEqual(self.recipe("t_1_bg")["say_b"], "Ой, горячо!")


class Speakable(unittest.TestCase):
    def test_only_what_the_voice_reads(self):
        cases = [
            ("Палку в руки — и вперёд!", "Палку в руки, и вперёд!"),
            ("По телику «Гостья из будущего».", "По телику Гостья из будущего."),
            ("Ну-ка, ой-ой-ой!", "Ну-ка ой-ой-ой!"),           # a short exclamation: one breath
            ("Ага, вот так — вжик!", "Ага вот так вжик!"),
            ("Ну, погнали! Бурьян, он сам себя не скосит!", "Ну погнали! Бурьян, он сам себя не скосит!"),
            ("— Да — нет…", "Да, нет..."),
            ("лоп+ух 1985 OK", "лоп+ух"),
        ]
        for text, said in cases:
            self.assertEqual(voice_render.speakable(text), said, text)


if __name__ == "__main__":
    unittest.main()
