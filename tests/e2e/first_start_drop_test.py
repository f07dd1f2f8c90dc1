#!/usr/bin/env python3
"""Lessons coming in through the program, end to end, on a 1024 x 768 screen.

First start: stepview1 started with no library shows the first-start window; a click on
"Make the demo library" makes it with the installed stepview-demo-library, and the program
goes on to start as usual: the main menu shows.

Drop: on a copy of the demo library, the viewer is opened with the key V; a video file is
dragged from another X client (e2e_drag_source, pressed and moved by xdotool) onto the
viewer's lesson list and dropped. The program imports it: the index lists the new lesson
and the list shows it (its part of the window changes). Screenshots go to the artifacts
folder.

    first_start_drop_test.py --programs DIR --tools DIR --drive DIR --drag-source PROGRAM
                             --artifacts DIR
"""

import argparse
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import startup_test as e2e  # noqa: E402  (shares the process and X helpers)

BUILD = "stepview1"
MENU_SIZE = e2e.LAYOUTS[BUILD].window
# The lesson list of the 1024 x 768 viewer, in pixels of the window (left, top, width, height).
LESSON_LIST = (728, 448, 281, 224)
DEMO_TIMEOUT = 600  # seconds; making the demo draws a dozen pictures and videos
IMPORT_TIMEOUT = 120


def window_size(window):
    return e2e.window_facts(window)[2]


def wait_for(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = condition()
        if found:
            return found
        time.sleep(0.2)
    raise e2e.Failure(f"{what} within {timeout} s")


def click(window, x, y):
    e2e.run("xdotool", "mousemove", "--window", str(window), str(x), str(y))
    e2e.run("xdotool", "click", "1")


def environment(drive, work):
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, 0o700, exist_ok=True)
    return e2e.program_environment(drive, runtime)


def first_start(programs, work, artifacts):
    problems = []
    drive = os.path.join(work, "empty_drive")
    os.mkdir(drive)
    env = environment(drive, work)
    started = subprocess.Popen([os.path.join(programs, BUILD)], env=env,
                               stdin=subprocess.DEVNULL)
    try:
        window = e2e.wait_for_window()
        size = window_size(window)
        e2e.log(f"  first-start window {window}, {size[0]}x{size[1]}")
        e2e.screenshot(os.path.join(artifacts, "first-start.png"))
        if size == MENU_SIZE:
            raise e2e.Failure("the main menu showed without a library, not the first-start window")
        # "Make the demo library" is the first button of the row at the bottom left.
        click(window, 60, size[1] - 22)
        menu = wait_for(lambda: [w for w in e2e.visible_windows()
                                 if w != window and window_size(w) == MENU_SIZE],
                        DEMO_TIMEOUT, "no main menu appeared after the demo library was made")[0]
        time.sleep(1.0)  # let it paint for the screenshot
        e2e.screenshot(os.path.join(artifacts, "first-start-menu.png"))
        _, found = e2e.check_window(menu, BUILD, started.pid)
        problems += found
        if not os.path.isfile(os.path.join(drive, "cvglim", "wd", "wd.ddt")):
            problems.append("no index was made")
    except e2e.Failure as failure:
        problems.append(f"first start: {failure}")
        e2e.screenshot(os.path.join(artifacts, "first-start-failure.png"))
    finally:
        e2e.end_started_processes()
    return problems


class Lines:
    """The lines a process writes, read on a thread, waited for one by one."""

    def __init__(self, process):
        self.lines = queue.Queue()
        threading.Thread(target=self._read, args=(process.stdout,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            self.lines.put(line.strip())

    def wait(self, wanted, timeout, on_wait=None):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                line = self.lines.get(timeout=0.3)
            except queue.Empty:
                if on_wait:
                    on_wait()
                continue
            e2e.log(f"  drag source: {line}")
            if line in wanted:
                return line
        return None


def listed_codes(tools, env):
    out = subprocess.run([os.path.join(tools, "stepview-library"), "list"], env=env,
                         capture_output=True, text=True, timeout=60).stdout
    return [line[5:17].strip() for line in out.splitlines()]


def list_pixels(viewer):
    width, _, pixels = e2e.capture_window(viewer)
    left, top, w, h = LESSON_LIST
    return b"".join(pixels[3 * ((top + y) * width + left):3 * ((top + y) * width + left + w)]
                    for y in range(h))


def drop(programs, tools, demo_drive, drag_source, work, artifacts):
    problems = []
    drive = os.path.join(work, "drive_c")
    shutil.copytree(demo_drive, drive)
    env = environment(drive, work)
    video = os.path.join(work, "Z-7.mpg")
    e2e.run("ffmpeg", "-y", "-loglevel", "error", "-f", "lavfi", "-i",
            "testsrc=size=160x120:rate=25:duration=2", "-c:v", "mpeg1video", "-f", "mpeg", video,
            timeout=120)
    started = subprocess.Popen([os.path.join(programs, BUILD)], env=env,
                               stdin=subprocess.DEVNULL)
    try:
        menu = e2e.wait_for_window()
        e2e.press_key(menu, "v")
        viewer = e2e.wait_for_window(other_than=(menu,))
        time.sleep(1.0)  # let it paint
        before = list_pixels(viewer)

        source = subprocess.Popen([drag_source, video], env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, text=True)
        lines = Lines(source)
        if lines.wait({"ready"}, 60) is None:
            raise e2e.Failure("the drag source did not show")
        handle = wait_for(lambda: e2e.run("xdotool", "search", "--onlyvisible", "--name",
                                          "^StepView drag source$", check=False).split(),
                          30, "no drag source window")[0]
        e2e.run("xdotool", "mousemove", "--window", handle, "100", "50")
        e2e.run("xdotool", "mousedown", "1")
        if lines.wait({"started"}, 30) is None:
            raise e2e.Failure("the press did not start a drag")
        # Over the list, moving a pixel at a time until the viewer takes the files.
        target = [LESSON_LIST[0] + LESSON_LIST[2] // 2, LESSON_LIST[1] + LESSON_LIST[3] // 2]

        def nudge():
            target[0] += 1 if target[0] % 2 else -1
            e2e.run("xdotool", "mousemove", "--window", str(viewer), str(target[0]),
                    str(target[1]))

        nudge()
        accepted = lines.wait({"accepted"}, 30, on_wait=nudge)
        e2e.run("xdotool", "mouseup", "1")
        if accepted is None:
            raise e2e.Failure("the viewer's list did not take the dragged file")
        ended = lines.wait({"dropped copy", "dropped none"}, 30)
        if ended != "dropped copy":
            raise e2e.Failure(f"the drag ended with {ended!r}")
        wait_for(lambda: "Z-7" in listed_codes(tools, env), IMPORT_TIMEOUT,
                 "the index did not list the dropped lesson Z-7")
        # The list reloads once the import is done; its pixels change with the new entry.
        wait_for(lambda: list_pixels(viewer) != before, 30, "the lesson list did not change")
        time.sleep(1.0)  # let the report paint for the screenshot
        e2e.screenshot(os.path.join(artifacts, "drop-viewer.png"))
        _, found = e2e.check_window(viewer, BUILD, started.pid)
        problems += found
    except e2e.Failure as failure:
        problems.append(f"drop: {failure}")
        e2e.screenshot(os.path.join(artifacts, "drop-failure.png"))
    finally:
        e2e.end_started_processes()
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--programs", required=True)
    parser.add_argument("--tools", required=True, help="the installed stepview-library's folder")
    parser.add_argument("--drive", required=True, help="the demo library; a copy is used")
    parser.add_argument("--drag-source", required=True)
    parser.add_argument("--artifacts", required=True)
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("first_start_drop_test.py: no DISPLAY; run it under xvfb-run")

    e2e.become_subreaper()
    work = tempfile.mkdtemp(prefix="stepview-e2e-first-drop.")
    try:
        problems = first_start(args.programs, work, args.artifacts)
        problems += drop(args.programs, args.tools, args.drive, args.drag_source, work,
                         args.artifacts)
    finally:
        e2e.end_started_processes()
        shutil.rmtree(work, ignore_errors=True)
    for p in problems:
        e2e.log(f"FAIL: {p}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
