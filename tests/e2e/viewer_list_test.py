#!/usr/bin/env python3
"""The lesson viewer of one installed build, end to end, on a screen of its own size.

Starts the build on a copy of the demo library, opens the viewer with the key V, moves
three entries down the lesson list with the arrow key, and leaves by the Main Menu button.
The program stores the list position in the settings record and starts the main menu
afresh; the test then reads the stored list index from the index file. Screenshots of the
viewer as it opens and after the moves go to the artifacts folder.

    viewer_list_test.py --build stepview1 --programs DIR --drive DIR --artifacts DIR
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import startup_test as e2e  # noqa: E402  (shares the process and X helpers)

SCREEN = {"stepview1": (1024, 768), "stepview2": (1280, 1024)}
# Centre of the Main Menu button's click area in the window, in pixels.
MAIN_MENU_BUTTON = {"stepview1": (108, 708), "stepview2": (212, 940)}
RECORD_SIZE = 101
SETTINGS_RECORD = 9999
VALUE_B = slice(17, 21)


def stored_list_index(drive):
    with open(os.path.join(drive, "cvglim", "wd", "wd.ddt"), "rb") as index:
        index.seek((SETTINGS_RECORD - 1) * RECORD_SIZE)
        record = index.read(RECORD_SIZE)
    return record[VALUE_B].decode("latin-1")


def click(window, point):
    e2e.run("xdotool", "mousemove", "--window", str(window), str(point[0]), str(point[1]))
    e2e.run("xdotool", "click", "1")


def run_case(build, programs, drive, artifacts, env):
    problems = []
    started = subprocess.Popen([os.path.join(programs, build)], env=env,
                               stdin=subprocess.DEVNULL)
    try:
        menu = e2e.wait_for_window()
        _, found = e2e.check_window(menu, build, started.pid)
        problems += found
        e2e.press_key(menu, "v")
        viewer = e2e.wait_for_window(other_than=(menu,))
        _, found = e2e.check_window(viewer, build, started.pid)
        problems += found
        time.sleep(0.5)
        e2e.screenshot(os.path.join(artifacts, f"{build}-viewer.png"))
        for _ in range(3):
            e2e.run("xdotool", "key", "--clearmodifiers", "Down")
        time.sleep(0.5)
        e2e.screenshot(os.path.join(artifacts, f"{build}-viewer-moved.png"))
        click(viewer, MAIN_MENU_BUTTON[build])
        # The viewer hands over to a fresh main menu (stepview1, which on a 1280 x 1024
        # screen hands over to stepview2 again).
        menu = e2e.wait_for_window(other_than=(viewer,))
        _, found = e2e.check_window(menu, build)
        problems += found
        stored = stored_list_index(drive)
        e2e.log(f"  stored list index {stored!r}")
        if stored != "3   ":
            problems.append(f"the settings record holds list index {stored!r}, expected '3   '")
    except e2e.Failure as failure:
        problems.append(str(failure))
        e2e.screenshot(os.path.join(artifacts, f"{build}-viewer-failure.png"))
    finally:
        e2e.end_started_processes()
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, choices=sorted(SCREEN))
    parser.add_argument("--programs", required=True)
    parser.add_argument("--drive", required=True, help="the demo library; a copy is used")
    parser.add_argument("--artifacts", required=True)
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("viewer_list_test.py: no DISPLAY; run it under xvfb-run")

    e2e.become_subreaper()
    work = tempfile.mkdtemp(prefix="stepview-e2e-viewer.")
    drive = os.path.join(work, "drive_c")
    shutil.copytree(args.drive, drive)
    runtime = os.path.join(work, "runtime")
    os.mkdir(runtime, 0o700)
    env = e2e.program_environment(drive, runtime)
    try:
        problems = run_case(args.build, args.programs, drive, args.artifacts, env)
    finally:
        e2e.end_started_processes()
        shutil.rmtree(work, ignore_errors=True)
    for p in problems:
        e2e.log(f"FAIL: {p}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
