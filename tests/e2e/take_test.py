#!/usr/bin/env python3
"""A take beside its lesson in the practice view of stepview1, end to end.

Makes a library of its own whose lesson A-0 is a 25 fps video whose frames carry their number
(ten blocks along the bottom sixth, white for a one, the lowest bit on the left, on a blue
ground), and a take of it: a 30 fps video numbered the same way on a green ground. The
lesson's tempo (120 BPM) and its one (500 ms: the take starts a beat before the lesson's one)
are in the practice memory; the take's are assumed: the lesson's tempo, its start as its one.

The program is started, the practice view opened on the lesson (V, Ctrl+P) and the take
dragged onto it from another X client (e2e_drag_source); the view asks what the video is
for, and Return compares it as a take. Once it is copied in it shows beside the lesson. Then
at 0.5x while both play, after a seek and after steps, the count each side is on follows from
the frame number read from the screen, and the two agree: the lesson's frame at t ms is on
count ((t - 500) / 500) mod 8, the take's at u ms on count (u / 500) mod 8. Readings within a
frame of a beat's edge (two while playing: the two pictures are read a moment apart) are left
out. Screenshots go to the artifacts folder.

    take_test.py --programs DIR --tool FILE --drag-source PROGRAM --artifacts DIR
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
import first_start_drop_test as drops  # noqa: E402  (the drag source's lines)
import practice_test as practice  # noqa: E402  (the screen and the keys)
import startup_test as e2e  # noqa: E402  (the process and X helpers)

BUILD = "stepview1"
CODE = "A-0"
LESSON_FPS, TAKE_FPS = 25, 30
SECONDS = 24  # frames up to 720: ten bits
BPM = 120
BEAT_MS = 60000 / BPM
LESSON_ONE_MS = 500
LESSON_GROUND = (0x20, 0x40, 0xa0)
TAKE_GROUND = (0x20, 0xa0, 0x40)
BITS = 10
WAIT = 30  # seconds; a guard against hanging, not a measure of speed


class Failure(e2e.Failure):
    pass


def log(message):
    e2e.log(message)


def make_numbered_video(path, fps, ground):
    picture = f"color=c=0x{bytes(ground).hex()}:s=320x240:r={fps}:d={SECONDS},format=yuv420p"
    for bit in range(BITS):
        picture += (f",drawbox=x=iw*{bit}/10:y=ih*5/6:w=iw/10:h=ih/6:color=white:t=fill:"
                    f"enable='eq(mod(floor(n/{1 << bit}),2),1)'")
    e2e.run("ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", picture,
            "-c:v", "mpeg1video", "-q:v", "3", "-g", "15", "-an", "-f", "mpeg", path,
            timeout=120)


def make_library(tool, drive, work):
    env = dict(os.environ, STEPVIEW_DRIVE_C=drive)
    lesson = os.path.join(work, "lesson.mpg")
    make_numbered_video(lesson, LESSON_FPS, LESSON_GROUND)
    for command in (["init"], ["add", CODE, "Numbered frames", lesson]):
        result = subprocess.run([tool] + command, env=env, capture_output=True, text=True,
                                timeout=120)
        if result.returncode != 0:
            raise Failure(f"stepview-library {command[0]} failed: {result.stderr.strip()}")
    # The lesson's count: its tempo and its one, paused at the start.
    with open(os.path.join(drive, "cvglim", "wd", "practice.json"), "w", encoding="utf-8") as f:
        json.dump({"lessons": {CODE: {"bpm": BPM, "one": LESSON_ONE_MS, "position": 1000}}}, f)


def count_of(ms, one_ms):
    """The count (1 to 8) at ms, and how far ms lies from the nearest edge of its beat."""
    beats = (ms - one_ms) / BEAT_MS
    edge = min(beats % 1, 1 - beats % 1) * BEAT_MS
    return int(beats // 1) % 8 + 1, edge


class Side:
    """Where one side's picture lies on the screen, found by its ground's colour."""

    def __init__(self, ground, rect):
        self.ground = ground
        self.left, self.top, self.width, self.height = rect

    def is_ground(self, rgb):
        return sum(abs(c - g) for c, g in zip(rgb, self.ground)) < 60

    @staticmethod
    def find(screen, window_rect, ground):
        wx, wy, ww, wh = window_rect
        pixels = screen.grab(wx, wy, ww, wh)
        probe = Side(ground, (0, 0, 0, 0))
        xs, ys = [], []
        for y in range(wy, wy + wh, 2):
            for x in range(wx, wx + ww, 2):
                if probe.is_ground(pixels.rgb(x, y)):
                    xs.append(x)
                    ys.append(y)
        if len(xs) < 1000:
            return None
        return Side(ground, (min(xs), min(ys), max(xs) + 2 - min(xs), max(ys) + 2 - min(ys)))

    def read(self, pixels):
        """The frame number on show in a grab holding the side's picture; None when a block
        is neither white nor the ground. Read halfway up the blocks: the outline of the side
        with the focus runs along the picture's edge."""
        y = self.top + self.height * 11 // 12
        number = 0
        for bit in range(BITS):
            rgb = pixels.rgb(self.left + self.width * (2 * bit + 1) // (2 * BITS), y)
            if practice.is_white(rgb):
                number |= 1 << bit
            elif not self.is_ground(rgb):
                return None
        return number


class Case:
    def __init__(self, programs, drive, drag_source, work, artifacts, env):
        self.programs, self.drive, self.drag_source = programs, drive, drag_source
        self.work, self.artifacts, self.env = work, artifacts, env
        self.screen = practice.Screen()
        self.problems = []
        self.compared = 0

    def check(self, condition, problem):
        if not condition:
            self.problems.append(problem)
            log(f"  FAIL: {problem}")
        return condition

    def shot(self, name):
        e2e.screenshot(os.path.join(self.artifacts, f"{BUILD}-take-{name}.png"))

    def read_both(self):
        """The lesson's and the take's frame numbers, from one grab of the two pictures."""
        left = min(self.lesson.left, self.take.left)
        top = min(self.lesson.top, self.take.top)
        right = max(self.lesson.left + self.lesson.width, self.take.left + self.take.width)
        bottom = max(self.lesson.top + self.lesson.height, self.take.top + self.take.height)
        pixels = self.screen.grab(left, top, right - left, bottom - top)
        return self.lesson.read(pixels), self.take.read(pixels)

    def settled(self, quiet=0.6):
        deadline = time.monotonic() + WAIT
        last, since = None, time.monotonic()
        while time.monotonic() < deadline:
            now = self.read_both()
            if None in now or now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return now
            time.sleep(0.05)
        raise Failure(f"the two pictures do not settle (last read {last})")

    def compare(self, lesson_frame, take_frame, what, frames=1):
        """Checks that the two frames are on the same count; False when either lies within
        frames frames of its own of a beat's edge, too near to tell."""
        lesson_count, lesson_edge = count_of(lesson_frame * 1000 / LESSON_FPS, LESSON_ONE_MS)
        take_count, take_edge = count_of(take_frame * 1000 / TAKE_FPS, 0)
        if lesson_edge < frames * 1000 / LESSON_FPS or take_edge < frames * 1000 / TAKE_FPS:
            return False
        self.compared += 1
        self.check(lesson_count == take_count,
                   f"{what}: the lesson's frame {lesson_frame} is on count {lesson_count}, the "
                   f"take's frame {take_frame} on count {take_count}")
        return True

    def drop_take(self, window, take):
        source = subprocess.Popen([self.drag_source, take], env=self.env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)
        lines = drops.Lines(source)
        if lines.wait({"ready"}, WAIT) is None:
            raise Failure("the drag source did not show")
        handle = drops.wait_for(lambda: e2e.run("xdotool", "search", "--onlyvisible", "--name",
                                                "^StepView drag source$", check=False).split(),
                                WAIT, "no drag source window")[0]
        e2e.run("xdotool", "mousemove", "--window", handle, "100", "50")
        e2e.run("xdotool", "mousedown", "1")
        if lines.wait({"started"}, WAIT) is None:
            raise Failure("the press did not start a drag")
        _, _, ww, wh = practice.window_rect(window)
        target = [ww // 2, wh // 2]

        def nudge():
            target[0] += 1 if target[0] % 2 else -1
            e2e.run("xdotool", "mousemove", "--window", str(window), str(target[0]),
                    str(target[1]))

        nudge()
        accepted = lines.wait({"accepted"}, WAIT, on_wait=nudge)
        e2e.run("xdotool", "mouseup", "1")
        if accepted is None:
            raise Failure("the practice view did not take the dragged video")
        if lines.wait({"dropped copy", "dropped none"}, WAIT) != "dropped copy":
            raise Failure("the drag did not end in a copy")
        # The question: Return compares the video as a take of the lesson.
        question = drops.wait_for(lambda: e2e.run("xdotool", "search", "--onlyvisible",
                                                  "--name", "^A video dropped$",
                                                  check=False).split(),
                                  WAIT, "the view did not ask what the video is for")[0]
        time.sleep(0.3)
        self.shot("question")
        practice.keys(question, "Return")

    def run(self):
        take = os.path.join(self.work, "my take.mpg")
        make_numbered_video(take, TAKE_FPS, TAKE_GROUND)
        _, _, window = practice.open_practice_view(BUILD, self.programs, self.env)
        rect = practice.window_rect(window)
        practice.keys(window, "space")  # it opened playing: paused
        self.drop_take(window, take)
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            rect = practice.window_rect(window)
            self.lesson = Side.find(self.screen, rect, LESSON_GROUND)
            self.take = Side.find(self.screen, rect, TAKE_GROUND)
            if self.lesson and self.take and None not in self.read_both():
                break
            time.sleep(0.3)
        else:
            self.shot("no-take")
            found = [(s.left, s.top, s.width, s.height) if s else None
                     for s in (self.lesson, self.take)]
            raise Failure(f"the take does not show beside the lesson: pictures at {found}, "
                          f"reading {self.read_both() if None not in found else None}")
        folder = os.path.join(self.drive, "cvglim", "takes", CODE)
        self.check(len(os.listdir(folder)) == 1, f"the takes folder holds {os.listdir(folder)}")
        log(f"  lesson at {self.lesson.left},{self.lesson.top} {self.lesson.width}x"
            f"{self.lesson.height}; take at {self.take.left},{self.take.top} "
            f"{self.take.width}x{self.take.height}")
        self.check(self.lesson.left + self.lesson.width <= self.take.left + 4,
                   "the take is not beside the lesson")
        self.shot("beside")
        lesson, take = self.settled()
        log(f"  opened beside the lesson, paused: lesson frame {lesson}, take frame {take}")

        # Played at 0.5x: readings taken while both move on.
        practice.keys(window, "BackSpace", *["bracketleft"] * 10, "space")
        time.sleep(1.0)
        readings = []
        end = time.monotonic() + 5
        while time.monotonic() < end:
            lesson, take = self.read_both()
            if lesson is not None and take is not None:
                readings.append((lesson, take))
            time.sleep(0.07)
        self.shot("playing")
        practice.keys(window, "space")
        # Two pictures of two pipelines are read a moment apart: two frames from an edge.
        told = sum(self.compare(lesson, take, "at 0.5x", frames=2) for lesson, take in readings)
        log(f"  at 0.5x: {len(readings)} readings, {told} away from a beat's edge, from "
            f"{readings[:1]} to {readings[-1:]}")
        self.check(told >= 10, f"at 0.5x only {told} readings could be compared")
        self.check(len({lesson for lesson, _ in readings}) > 10, "the lesson did not play on")

        # Paused: a seek each way, then frame steps until three frames away from a beat's
        # edge are compared; each time the take is on the lesson's count.
        for seek, step in (("Right", "period"), ("Left", "comma")):
            told, key = 0, seek
            for _ in range(12):
                before = self.settled()
                practice.keys(window, key)
                deadline = time.monotonic() + WAIT
                while self.read_both()[0] == before[0] and time.monotonic() < deadline:
                    time.sleep(0.05)
                lesson, take = self.settled()
                edge = not self.compare(lesson, take, f"after {key}")
                told += not edge
                log(f"  {key}: lesson frame {lesson}, take frame {take}"
                    f"{' (at a beat edge)' if edge else ''}")
                if told == 3:
                    break
                key = step
            self.check(told == 3, f"after {seek} too few paused frames could be compared")
        self.shot("stepped")
        practice.keys(window, "Escape")

    def close(self):
        self.screen.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--programs", required=True)
    parser.add_argument("--tool", required=True, help="the installed stepview-library")
    parser.add_argument("--drag-source", required=True)
    parser.add_argument("--artifacts", required=True)
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("take_test.py: no DISPLAY; run it under xvfb-run")
    os.makedirs(args.artifacts, exist_ok=True)

    e2e.become_subreaper()
    work = tempfile.mkdtemp(prefix="stepview-e2e-take.")
    drive = os.path.join(work, "drive_c")
    runtime = os.path.join(work, "runtime")
    os.mkdir(runtime, 0o700)
    env = e2e.program_environment(drive, runtime, XDG_CACHE_HOME=os.path.join(work, "cache"))
    problems = []
    case = None
    try:
        os.makedirs(drive)
        make_library(args.tool, drive, work)
        log(f"{BUILD}: a take beside its lesson")
        case = Case(args.programs, drive, args.drag_source, work, args.artifacts, env)
        case.run()
        problems = case.problems
    except e2e.Failure as failure:
        problems = (case.problems if case else []) + [str(failure)]
        try:
            e2e.screenshot(os.path.join(args.artifacts, f"{BUILD}-take-failure.png"))
        except (e2e.Failure, subprocess.SubprocessError) as error:
            log(f"  no failure screenshot: {error}")
    finally:
        if case:
            case.close()
        e2e.end_started_processes()
        shutil.rmtree(work, ignore_errors=True)
    for p in problems:
        log(f"FAIL: {p}")
    if not problems:
        log(f"{BUILD}: all as expected")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
