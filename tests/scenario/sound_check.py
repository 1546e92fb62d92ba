#!/usr/bin/env python3
"""The sound bank and the voice director in the real binary: `--sound-preview` enters the
title scene and says one line over a small resource folder of its own (a looping title tune
and one voice line, both the build's test tone). With `--audio null` the dump must show the
music and the voice on their buses, the music ducked under the line; without it nothing
sounds, though the line still runs on its timer.

  sound_check.py BINARY FIXTURES   (FIXTURES: the tests' resource tree, which holds the tone)"""
import json
import os
import shutil
import subprocess
import sys
import tempfile


def run(binary, res, out, audio_null):
    dump = os.path.join(out, "dump.json")
    args = [binary, "--headless", "--frames", "90", "--res", res, "--dump", dump]
    if audio_null:
        args += ["--audio", "null"]
    args += ["--", "--sound-preview", "title", "day_start"]
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    done = subprocess.run(args, capture_output=True, text=True, env=env, timeout=60)
    if done.returncode != 0:
        sys.exit(f"exit {done.returncode}: {done.stderr}")
    if "SoundPreview: day_start in the title scene says hello" not in done.stdout:
        sys.exit(f"the line was not said: {done.stdout}")
    with open(dump, encoding="utf-8") as f:
        return json.load(f)


def check(cond, what, state):
    if not cond:
        sys.exit(f"{what}: {json.dumps(state, ensure_ascii=False, indent=1)}")


def main():
    binary, fixtures = sys.argv[1], sys.argv[2]
    tone = os.path.join(fixtures, "audio", "test", "tone_stereo.ogg")
    with tempfile.TemporaryDirectory() as tmp:
        res = os.path.join(tmp, "res")
        files = {
            "data/sfx.json": {"sounds": {"music_title": {"loop": True, "bus": "Music", "db": -6}}},
            "data/lines_1985.json": {"day_start": [{"id": "hello", "text": "Ну, пошли косить!"}]},
        }
        for path, data in files.items():
            os.makedirs(os.path.dirname(os.path.join(res, path)), exist_ok=True)
            with open(os.path.join(res, path), "w", encoding="utf-8") as f:
                json.dump(data, f, ensure_ascii=False)
        for path in ("audio/sfx/music_title_1.ogg", "audio/vo/1985/hello.ogg"):
            os.makedirs(os.path.dirname(os.path.join(res, path)), exist_ok=True)
            shutil.copy(tone, os.path.join(res, path))

        heard = run(binary, res, tmp, audio_null=True)
        sound, voice = heard["sound"], heard["voice"]
        state = {"sound": sound, "voice": voice}
        check(not [w for w in heard["warnings"] if w.startswith(("SfxBank", "VoiceDirector"))], "warnings", heard["warnings"])
        check(sound["scene"] == "title" and "music_title" in sound["loops"], "the title loop", state)
        check(voice["id"] == "hello" and voice["audible"], "the line", state)
        buses = sound["buses"]
        # The tone peaks at -6 dBFS: the voice plays at 0 dB, the tune at -6 dB under a -7 dB duck.
        check(-8 < buses["Voice"]["peak_db"] < -4, "the voice's peak", state)
        check(-22 < buses["Music"]["peak_db"] < -16, "the music's peak", state)
        check(buses["Music"]["volume_db"] == -7 and buses["Ambience"]["volume_db"] == -7, "the duck", state)
        check(abs(buses["Sfx"]["volume_db"] + 3) < 0.01 and buses["Sfx"]["peak_db"] <= -199, "the effects", state)
        check(buses["Master"]["peak_db"] > -8, "the master", state)

        quiet = run(binary, res, tmp, audio_null=False)
        check(all(b["peak_db"] <= -199 for b in quiet["sound"]["buses"].values()), "silence without --audio null", quiet["sound"])
        check(quiet["voice"]["id"] == "hello" and not quiet["voice"]["audible"], "the timed line", quiet["voice"])
    print("sound check passed")


if __name__ == "__main__":
    main()
