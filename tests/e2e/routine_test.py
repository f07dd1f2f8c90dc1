#!/usr/bin/env python3
"""A routine across two lessons in the practice view of one installed build, end to end.

Makes a library of two lessons whose frames carry their number (practice_test.py's numbered
video; A-1 numbered from 0, B-2 from 512, so that the number tells the lesson too), takes in
with stepview-library a routine of two steps, a section of A-1 twice and then a section of
B-2 once, opens the practice view from the viewer, the routine panel with W, and clicks Run.
The frame on show is read from the screen many times a second:

- every frame seen lies inside the section of its step (a frame either side allowed), in
  order within each repeat;
- A-1's section plays from its start to its end twice, then B-2's once, never back to A-1:
  the lesson changes when the second repeat has reached its end, B-2 starting at its
  section's start; the play stops at that section's end, in a view titled B-2.

Screenshots go to the artifacts folder.

    routine_test.py --build stepview1 --programs DIR --tool FILE --artifacts DIR
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import practice_test as practice  # noqa: E402  (the numbered frames, read from the screen)
import startup_test as e2e  # noqa: E402

FPS = practice.FPS
SECONDS = 12
# The lessons: their code, the number of their first frame, and the section the routine
# plays (its marks in milliseconds).
LESSONS = [
    {"code": "A-1", "first": 0, "section": "Turn", "a": 2000, "b": 3600, "repeats": 2},
    {"code": "B-2", "first": 512, "section": "Spin", "a": 1000, "b": 2600, "repeats": 1},
]
WAIT = practice.WAIT
RUN_WITHIN = 40  # seconds for the whole routine; a guard against hanging


class Failure(e2e.Failure):
    pass


def log(message):
    e2e.log(message)


def frames_of(lesson):
    """The first and last frame numbers of the lesson's section."""
    frame_ms = 1000 / FPS
    return (lesson["first"] + round(lesson["a"] / frame_ms),
            lesson["first"] + round(lesson["b"] / frame_ms))


def lesson_of(number):
    return LESSONS[1] if number >= LESSONS[1]["first"] else LESSONS[0]


def make_library(tool, drive, work):
    env = dict(os.environ, STEPVIEW_DRIVE_C=drive)

    def library(*command):
        result = subprocess.run([tool, *command], env=env, capture_output=True, text=True,
                                timeout=300)
        if result.returncode != 0:
            raise Failure(f"stepview-library {' '.join(command)} failed: "
                          f"{result.stderr.strip()}")
        return result.stdout

    library("init")
    for lesson in LESSONS:
        video = os.path.join(work, lesson["code"] + ".mpg")
        practice.make_numbered_video(video, first=lesson["first"], seconds=SECONDS)
        library("add", lesson["code"], f"Frames from {lesson['first']}", video)
    routine = {
        "stepview": "practice", "version": 1,
        "routine": {"name": "Two lessons", "steps": [
            {"lesson": l["code"], "section": l["section"], "repeats": l["repeats"]}
            for l in LESSONS]},
        "lessons": {l["code"]: {"sections": [
            {"name": l["section"], "a": l["a"], "b": l["b"], "speed": 1.0, "repeats": 1}]}
            for l in LESSONS},
    }
    path = os.path.join(work, "two-lessons.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(routine, f)
    log("  " + library("routine", "import", path).strip().replace("\n", "; "))


def title_of(window):
    return e2e.run("xdotool", "getwindowname", str(window)).rstrip("\n")


def wait_for_title(window, code):
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        if title_of(window).startswith(code + " "):
            return
        time.sleep(0.2)
    raise Failure(f"the view's title is {title_of(window)!r}, not {code}'s")


def is_button(rgb):
    """The face of a push button (light grey), not a white box nor the black around."""
    return min(rgb) > 190 and max(rgb) < 250 and max(rgb) - min(rgb) < 12


def run_button(screen, rect, picture):
    """The centre of the routine panel's Run button: the leftmost of the lowest row of
    buttons right of the picture, above the control bar (the black between them is the
    panel's status line, empty while nothing runs)."""
    wx, wy, ww, wh = rect
    left = picture.left + picture.width
    pixels = screen.grab(left, wy, wx + ww - left, wh)
    xs = range(left, wx + ww)

    def black(y):
        return all(sum(pixels.rgb(x, y)) < 30 for x in xs)

    y = wy + wh - 1
    while y > wy and not black(y):  # the control bar
        y -= 1
    while y > wy and black(y):
        y -= 1
    for y in range(y, wy, -1):
        runs, start = [], None
        for x in xs:
            face = is_button(pixels.rgb(x, y))
            if face and start is None:
                start = x
            elif not face and start is not None:
                if x - start >= 30:
                    runs.append((start, x))
                start = None
        if len(runs) >= 3:
            start, end = runs[0]
            # The button's middle: up until its face ends.
            top = y
            while top > wy and is_button(pixels.rgb(start + 3, top - 1)):
                top -= 1
            return (start + end) // 2, (top + y) // 2
    raise Failure("the routine panel's Run button is not found")


class Case:
    def __init__(self, build, programs, cache, artifacts, env):
        self.build, self.programs = build, programs
        self.cache, self.artifacts, self.env = cache, artifacts, env
        self.problems = []
        self.screen = practice.Screen()

    def check(self, condition, problem):
        if not condition:
            self.problems.append(problem)
            log(f"  FAIL: {problem}")
        return condition

    def shot(self, name):
        e2e.screenshot(os.path.join(self.artifacts, f"{self.build}-routine-{name}.png"))

    def copies(self):
        folder = os.path.join(self.cache, "stepview")
        if not os.path.isdir(folder):
            return 0
        return len([n for n in os.listdir(folder) if n.endswith(".mkv")])

    def wait_for_copies(self, count):
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            if self.copies() >= count:
                return
            time.sleep(0.2)
        raise Failure(f"{self.copies()} practice copies made, expected {count}")

    def make_copies(self, window, picture):
        """A step in each lesson asks for its practice copy, with which the sections' starts
        are exact; back on the first lesson."""
        for n, lesson in enumerate(LESSONS):
            if n > 0:
                practice.keys(window, "Next")
                wait_for_title(window, lesson["code"])
            practice.keys(window, "space")
            picture.settled()
            practice.keys(window, "period")
            self.wait_for_copies(n + 1)
        practice.keys(window, "Prior")
        wait_for_title(window, LESSONS[0]["code"])
        picture.settled()

    def watch(self, window, picture):
        """(time, number) of each frame read while the routine runs, until the play has
        stopped on B-2."""
        seen = []
        shots = set()
        deadline = time.monotonic() + RUN_WITHIN
        still_since = None
        while time.monotonic() < deadline:
            before = time.monotonic()
            number = picture.read()
            if number is None:
                time.sleep(0.005)
                continue
            if seen and number == seen[-1][1]:
                if still_since is None:
                    still_since = before
                # Stopped on B-2's section: the routine is over.
                if lesson_of(number) is LESSONS[1] and before - still_since > 1.5:
                    break
            else:
                still_since = None
            seen.append((before, number))
            # Away from the section's ends, where the readings matter most.
            lesson = lesson_of(number)
            a, _ = frames_of(lesson)
            if number == a + 10 and lesson["code"] not in shots:
                shots.add(lesson["code"])
                self.shot(f"step-{lesson['code']}")
            time.sleep(0.005)
        return seen

    def run(self):
        try:
            _, _, window = practice.open_practice_view(self.build, self.programs, self.env)
            wait_for_title(window, LESSONS[0]["code"])
            rect, picture = practice.find_picture(self.screen, window)
            log(f"  practice view {window} at {rect}")
            self.make_copies(window, picture)

            practice.keys(window, "w")
            time.sleep(1.0)
            moved = practice.Picture.find(self.screen, rect)
            if moved is None:
                raise Failure("the picture is not found beside the routine panel")
            picture = moved
            x, y = run_button(self.screen, rect, picture)
            log(f"  picture at {picture.left},{picture.top} {picture.width}x{picture.height}; "
                f"Run at {x},{y}")
            self.shot("panel")
            e2e.run("xdotool", "mousemove", str(x), str(y))
            e2e.run("xdotool", "click", "1")
            seen = self.watch(window, picture)
            self.shot("end")
            self.judge(seen)
            self.check(title_of(window).startswith(LESSONS[1]["code"] + " "),
                       f"after the routine the view is titled {title_of(window)!r}")
        except e2e.Failure as failure:
            self.problems.append(str(failure))
            log(f"  FAIL: {failure}")
            try:
                self.shot("failure")
            except (e2e.Failure, subprocess.SubprocessError) as error:
                log(f"  no failure screenshot: {error}")
        finally:
            e2e.end_started_processes()
            self.screen.close()
        return self.problems

    def judge(self, seen):
        numbers = [n for _, n in seen]
        log(f"  {len(numbers)} readings: {compress(numbers)}")
        if not self.check(numbers, "no frame was read while the routine ran"):
            return
        # Every frame inside its lesson's section.
        outside = sorted({n for n in numbers
                          if not frames_of(lesson_of(n))[0] - 1 <= n
                          <= frames_of(lesson_of(n))[1] + 1})
        self.check(not outside, f"frames outside the sections showed: {outside[:10]}")
        # The repeats, in order: a run of readings ends where the number goes back or the
        # lesson changes.
        runs = []
        for n in numbers:
            if (runs and lesson_of(n) is lesson_of(runs[-1][-1]) and
                    n >= runs[-1][-1]):
                runs[-1].append(n)
            else:
                runs.append([n])
        played = [lesson_of(run[0])["code"] for run in runs]
        expected = [lesson["code"] for lesson in LESSONS for _ in range(lesson["repeats"])]
        log("  repeats: " + ", ".join(f"{lesson_of(r[0])['code']} {r[0]}-{r[-1]}"
                                       for r in runs))
        if not self.check(played == expected,
                          f"the repeats played were {played}, expected {expected}"):
            return
        for run in runs:
            a, b = frames_of(lesson_of(run[0]))
            # Read every few frames: the first and last readings lie near the section's ends.
            self.check(run[0] <= a + 4, f"a repeat of {a}-{b} began at frame {run[0]}")
            self.check(run[-1] >= b - 4, f"a repeat of {a}-{b} ended at frame {run[-1]}")


def compress(numbers):
    """The readings with their repeats folded: "50-61, 63, ..." is enough for the log."""
    parts, start, last = [], None, None
    for n in numbers:
        if start is not None and (n == last or n == last + 1):
            last = n
            continue
        if start is not None:
            parts.append(f"{start}-{last}" if last != start else str(start))
        start = last = n
    if start is not None:
        parts.append(f"{start}-{last}" if last != start else str(start))
    return ", ".join(parts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, choices=sorted(practice.SCREEN))
    parser.add_argument("--programs", required=True)
    parser.add_argument("--tool", required=True, help="the installed stepview-library")
    parser.add_argument("--artifacts", required=True)
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("routine_test.py: no DISPLAY; run it under xvfb-run")

    e2e.become_subreaper()
    work = tempfile.mkdtemp(prefix="stepview-e2e-routine.")
    drive = os.path.join(work, "drive_c")
    cache = os.path.join(work, "cache")
    runtime = os.path.join(work, "runtime")
    os.mkdir(runtime, 0o700)
    env = e2e.program_environment(drive, runtime, XDG_CACHE_HOME=cache)
    problems = []
    try:
        os.makedirs(drive)
        make_library(args.tool, drive, work)
        log(f"{args.build}: a routine across two lessons of numbered frames")
        problems = Case(args.build, args.programs, cache, args.artifacts, env).run()
    except e2e.Failure as failure:
        problems.append(str(failure))
    finally:
        e2e.end_started_processes()
        shutil.rmtree(work, ignore_errors=True)
    for p in problems:
        log(f"FAIL: {p}")
    if not problems:
        log(f"{args.build}: all as expected")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
