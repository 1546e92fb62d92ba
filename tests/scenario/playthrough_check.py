#!/usr/bin/env python3
"""The whole game played headless through the driver, as a player would, with the profile on
disk checked after each step.

  playthrough_check.py BINARY WORKDIR [LOOK_BINARY]

Every step is one `buryanoboy --headless` run with an input script and a dump. A run is
deterministic (fixed delta, seed and date), so a step that needs to see where a button stands
replays its script so far to that moment, reads the dump's button list and adds the tap; the
next step starts from the user folder the last one left.

Strokes pause while a neighbour's meeting waits for an answer; the first answer is taken.

1. Title -> day 1 (the tutorial day, scripted swipes) -> the evening: a stat point spent on
   "Дурь", the pockets with the day's stick kept in the shed -> "Спать" -> the title offers day 2
   -> the quit question -> "Да, выйти" ends the program early.
2. The shed's morning choice takes the kept stick into day 2; day 2 left in its second stretch
   (the program just ends): the profile holds the resume point; the next start offers
   "Продолжить день 2, участок 2", which picks the day up there.
3. The daily run: played to its result, counted; played again "не в зачёт", not counted again.
4. The zen walk: a few cuts, "Домой", the zen tally in the profile.
With LOOK_BINARY (the release build, for the asan run): the many runs that only look where the
buttons stand use it, and BINARY plays each step's whole script once at the step's end, its
dump and profile matching the last look's. The replays repeat the same frames ever longer; under
a sanitizer one run of each script already reaches every line they reach.
A kill at each step of a save is proved by the kill-at-save tests of the profile
(tests/game/meta/profile_test.cpp); here only step 2's run ends without quitting.
"""
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys

BINARY = sys.argv[1] if len(sys.argv) > 1 else "build/release/buryanoboy"
WORK = sys.argv[2] if len(sys.argv) > 2 else "/tmp/playthrough"
LOOK_BINARY = sys.argv[3] if len(sys.argv) > 3 and os.path.isfile(sys.argv[3]) else BINARY
FPS = 60
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what, file=sys.stderr)
    return ok


def swipes(t0, t1, period=0.5, y_from=0.77, y_to=0.74, seconds=0.2):
    """Nearly level strokes across the verge, left and right in turn, every `period` s."""
    out, t, i = [], t0, 0
    while t < t1:
        a, b = (0.2, 0.8) if i % 2 == 0 else (0.8, 0.2)
        out.append(f"{t:.3f} swipe {a} {y_from} {b} {y_to} {seconds}")
        t += period
        i += 1
    return out


class Play:
    """One step of the playthrough: a script growing from a start folder."""

    def __init__(self, name, start_dir=None):
        self.name, self.start_dir = name, start_dir
        self.lines, self.t, self.d, self.runs = [], 0.0, None, 0
        self.work = os.path.join(WORK, name)
        self.user = os.path.join(self.work, "user")
        self.code = 0

    def look(self, wait=0.0, binary=None):
        """Runs the script from the start folder up to now + wait and reads the dump."""
        self.t += wait
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        if self.start_dir:
            shutil.copytree(self.start_dir, self.user)
        else:
            os.makedirs(self.user)
        script = os.path.join(self.work, "input.txt")
        with open(script, "w") as f:
            f.write("\n".join(self.lines) + "\n")
        dump = os.path.join(self.work, "dump.json")
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        run = subprocess.run([binary or LOOK_BINARY, "--headless", "--frames", str(int(self.t * FPS) + 1), "--user-dir", self.user,
                              "--input", script, "--dump", dump], env=env, capture_output=True, text=True, timeout=300)
        self.runs += 1
        self.code = run.returncode
        if not check(run.returncode == 0 and os.path.isfile(dump), f"{self.name}: the run failed: {run.stderr[-2000:]}"):
            raise SystemExit(1)
        with open(dump) as f:
            self.d = json.load(f)
        return self.d

    def final(self):
        """The step's whole script once more with BINARY, when the looks ran another build."""
        if LOOK_BINARY == BINARY:
            return
        seen, profile = self.d, self.profile()
        self.look(0.0, BINARY)
        for key in ("screen", "frames", "run", "director"):
            check(self.d.get(key) == seen.get(key),
                  f"{self.name}: {key} differs between the builds (is the look build current?): "
                  f"{json.dumps(self.d.get(key), ensure_ascii=False)[:300]} vs {json.dumps(seen.get(key), ensure_ascii=False)[:300]}")
        check(self.profile() == profile, f"{self.name}: the profile differs between the builds")

    def screen(self):
        return self.d["screen"]

    def button(self, key):
        """The centre (viewport fractions) of the listed button whose name, class or text start is key."""
        for b in self.d["buttons"]:
            if b.get("name") == key or b["class"] == key or b["text"].startswith(key):
                x, y, w, h = b["rect"]
                return (x + w / 2) / self.d["window"][0], (y + h / 2) / self.d["window"][1]
        return None

    def tap(self, key, wait=1.0, look=True):
        """Taps a button of the last look now; then waits (and looks again, unless told not to)."""
        at = self.button(key)
        if not check(at is not None, f"{self.name}: no button '{key}' on {self.screen()}: "
                                     + json.dumps([b['text'] or b.get('name') for b in self.d['buttons']],
                                                  ensure_ascii=False)):
            raise SystemExit(1)
        self.lines.append(f"{self.t:.3f} tap {at[0]:.4f} {at[1]:.4f}")
        if look:
            self.look(wait)
        else:
            self.t += wait

    def walk(self, seconds, until=None, chunk=10.0):
        """Strokes for `seconds` in chunks, answering a neighbour's meeting with its first answer
        (no strokes meanwhile); stops early once until(dump) holds."""
        end = self.t + seconds
        while self.t < end:
            if self.d["director"].get("mode") == "ENCOUNTER":
                # The neighbour speaks first (a tap cuts the line short: no sound plays here);
                # the answers come as text buttons (the HUD's pause button has none).
                answers = [b for b in self.d["buttons"] if b["text"]]
                if answers:
                    self.tap(answers[0]["text"], 1.5)
                else:
                    self.lines.append(f"{self.t:.3f} tap 0.5 0.3")
                    self.look(1.5)
                continue
            self.lines += swipes(self.t, self.t + chunk - 0.5)
            self.look(chunk)
            if self.screen() != "DAY" or (until and until(self.d)):
                return

    def profile(self):
        path = os.path.join(self.user, "profile.json")
        if not check(os.path.isfile(path), f"{self.name}: no profile at {path}"):
            raise SystemExit(1)
        with open(path) as f:
            return json.load(f)


def day_one():
    """1. Day 1 to its evening, the evening through, then quit from the title."""
    a = Play("day1")
    a.look(1.0)
    check(a.screen() == "TITLE", f"the game opens on {a.screen()}")
    check(a.d.get("prewarm", {}).get("done") is True, "the warm-up is not done on the title")
    a.tap("Play", 1.0)
    check(a.screen() == "DAY" and a.d["director"]["day"] == 1, "Play did not start day 1")
    a.walk(300.0, chunk=30.0)
    for _ in range(40):  # the walk home
        if a.screen() not in ("DAY", "TO_EVENING"):
            break
        a.look(2.0)
    check(a.screen() == "EVENING", f"day 1 ended on {a.screen()}, not the evening")
    run = a.d["run"]
    check(run["cuts"] > 20 and run["score"] > 0, f"day 1 cut {run['cuts']} weeds for {run['score']} points")
    check(run["burns"] < run["max_burns"], "day 1 was lost to burns")
    day_sticks = run["day_sticks"]
    check(day_sticks, "day 1 found no stick to keep")
    profile = a.profile()
    check(profile["days_done"] == 1, f"days_done {profile['days_done']} after day 1")
    check(profile["stat_points"] >= 1, "day 1 gave no stat point")
    # The three picture pages, then the summary with the stat buttons.
    a.tap("Дальше", 1.0, look=False)
    a.tap("Дальше", 1.0, look=False)
    a.tap("Дальше", 1.0)
    dur = profile["stats"]["dur"]
    a.tap("Дурь", 1.0)
    profile = a.profile()
    check(profile["stats"]["dur"] == dur + 1 and profile["stat_points"] == 0,
          f"the stat point was not spent at once: {profile['stats']} {profile['stat_points']}")
    a.tap("Дальше: карманы", 1.0)
    a.tap("StickCard", 1.0)
    profile = a.profile()
    for stick in day_sticks:
        check(stick in profile["shed"], f"the day's stick {stick} is not kept in the shed: {profile['shed']}")
    a.tap("Спать", 2.0)
    check(a.screen() == "TITLE", f"sleeping led to {a.screen()}")
    check(any(b["text"] == "Играть\nДень 2" for b in a.d["buttons"]), "the title does not offer day 2")
    a.lines.append(f"{a.t:.3f} key escape")
    a.look(1.0)
    a.tap("Да, выйти", 0.0, look=False)
    a.look(3.0)
    check(a.d["frames"] < int(a.t * FPS), f"the quit question did not end the program ({a.d['frames']} frames)")
    profile = a.profile()
    check(profile["days_done"] == 1 and profile["stats"]["dur"] == dur + 1, "the profile lost day 1 on quitting")
    a.final()
    return a


def resume_day2(after_day1):
    """2. Day 2 left in its second stretch, then resumed there."""
    b = Play("day2", after_day1)
    b.look(1.5)
    # Play opens the shed's morning choice: the stick kept last evening, then "Идём".
    b.tap("Play", 1.0)
    kept = next((s for s in b.profile()["shed"] if b.button("Stick_" + s) and s != b.profile()["carry"]), None)
    check(kept is not None, f"the shed offers no other stick: {[x.get('name') for x in b.d['buttons']]}")
    if kept:
        b.tap("Stick_" + kept, 1.0)
    b.tap("Start", 1.5)
    check(b.screen() == "DAY" and b.d["director"]["day"] == 2, "the shed's start did not start day 2")
    if kept:
        check(b.profile()["carry"] == kept, f"the chosen stick {kept} is not carried: {b.profile()['carry']}")
    b.walk(150.0, until=lambda d: d["director"]["stretch"] >= 1)
    check(b.screen() == "DAY" and b.d["director"]["stretch"] >= 1, f"day 2 is not in its second stretch: {b.d['director']}")
    profile = b.profile()
    resume = profile.get("resume") or {}
    check(resume.get("day") == 2 and resume.get("stretch", 0) >= 1, f"no resume point for day 2: {list(resume)}")
    stretch = resume.get("stretch", 1)
    b.final()
    c = Play("resume", b.user)
    c.look(1.5)
    offer = f"Продолжить день 2, участок {stretch + 1}"
    check(c.button(offer) is not None, f"the title does not offer '{offer}'")
    c.tap(offer, 1.5)
    check(c.screen() == "DAY" and c.d["director"]["day"] == 2 and c.d["director"]["stretch"] == stretch,
          f"resuming started {c.d['director']}")
    score = c.d["run"]["score"]
    c.walk(20.0)
    check(c.d["run"]["score"] > score, "the resumed day scores nothing")
    check(c.profile()["days_done"] == 1, "resuming changed days_done")
    c.final()
    return b.runs + c.runs


def daily_once(after_day1):
    """3. The daily run, counted once."""
    d = Play("daily", after_day1)
    d.look(1.5)
    d.tap("Daily", 1.0)
    d.tap("Start", 1.0)
    key = d.d["run"]["daily_key"]
    check(d.screen() == "DAY" and d.d["run"]["mode"] == "daily", "the daily run did not start")
    d.lines += swipes(d.t, d.t + 100)
    d.look(95.0)
    for _ in range(20):
        if d.screen() != "DAY":
            break
        d.look(5.0)
    check(d.screen() == "DAILY", f"the daily run ended on {d.screen()}")
    counted = d.profile()["daily"]
    check(key in json.dumps(counted), f"the daily run of {key} is not in the profile: {counted}")
    d.tap("Пройти ещё раз", 1.0)
    check(d.screen() == "DAY", "the second daily attempt did not start")
    d.lines += swipes(d.t, d.t + 100)
    d.look(95.0)
    for _ in range(20):
        if d.screen() != "DAY":
            break
        d.look(5.0)
    check(d.screen() == "DAILY", f"the second daily attempt ended on {d.screen()}")
    check(d.profile()["daily"] == counted, f"the second attempt was counted: {d.profile()['daily']} vs {counted}")
    d.final()
    return d.runs


def zen_walk(after_day1):
    """4. The zen walk."""
    z = Play("zen", after_day1)
    z.look(1.5)
    z.tap("Zen", 1.5)
    check(z.d["run"]["mode"] == "zen", "the zen walk did not start")
    z.lines += swipes(z.t, z.t + 20)
    z.look(20.5)
    cuts = z.d["run"]["cuts"]
    check(cuts > 0, "the zen walk cut nothing")
    z.tap("Exit", 2.0)
    check(z.screen() == "TITLE", f"leaving the zen walk led to {z.screen()}")
    zen = z.profile()["zen"]
    check(zen["cuts"] == cuts, f"the zen tally holds {zen} after {cuts} cuts")
    z.final()
    return z.runs


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    try:
        a = day_one()
    except SystemExit:
        sys.exit(1)
    runs = a.runs
    # The other steps each start from the folder day 1 left; they run side by side.
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        steps = [pool.submit(step, a.user) for step in (resume_day2, daily_once, zen_walk)]
        for future in steps:
            try:
                runs += future.result()
            except SystemExit:
                pass
    if failures:
        sys.exit(1)
    print(f"playthrough: ok ({runs} runs)")


if __name__ == "__main__":
    main()
