#!/usr/bin/env python3
"""Start-up hand-over between the two StepView builds, end to end.

Runs on an X display of a given size (ctest starts it under xvfb-run). Each installed
executable, stepview1 and stepview2, is started in turn from the programs folder (the lesson
library lies apart, under the drive root); the test then finds the StepView window and
checks which executable shows it, the window's caption and size, and whether the main menu
carries the wrong-resolution message. On a screen that
suits the started build it also opens the information screen with the key G and returns
with Esc. Screenshots of every menu and information screen go to the artifacts folder.

    startup_test.py --screen 1024x768 --programs DIR --drive DIR --artifacts DIR [--builds B...]
"""

import argparse
import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass

CAPTION_PREFIX = "Corvanta Dezod Glimmet v2.01"
WINDOW_TIMEOUT = 90  # seconds; a guard against hanging, not a measure of speed


@dataclass(frozen=True)
class Layout:
    """What one build looks like on screen, in pixels (15 twips per pixel)."""

    window: tuple  # width, height
    caption_gap: int  # blanks between the product name and the web host
    click_areas: tuple  # (left, top, width, height) of View Lessons, Get Lessons, Quit


LAYOUTS = {
    "stepview1": Layout(
        window=(1018, 743),
        caption_gap=1,
        click_areas=((296, 288, 385, 49), (296, 352, 353, 49), (296, 416, 169, 49)),
    ),
    "stepview2": Layout(
        window=(1274, 992),
        caption_gap=2,
        click_areas=((376, 384, 409, 73), (376, 472, 433, 65), (376, 552, 169, 73)),
    ),
}

# The start-up rule: screen size -> (executable that ends up showing the window, or None for
# "the one started", and whether the menu carries the wrong-resolution message).
RULE = {
    "1024x768": ("stepview1", False),
    "1280x1024": ("stepview2", False),
    "800x600": (None, True),
    "1366x768": ("stepview1", False),
}


class Failure(Exception):
    pass


def log(message):
    print(message, flush=True)


# --- processes ---------------------------------------------------------------------------

def become_subreaper():
    """Relaunched programs are started detached; as subreaper this process inherits them
    when their starter ends, so that it can find and end every one of them."""
    libc = ctypes.CDLL(None, use_errno=True)
    PR_SET_CHILD_SUBREAPER = 36
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def parent_of(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            stat = f.read()
    except OSError:
        return None
    # The command name is in parentheses and may hold blanks: the parent follows the last ')'.
    return int(stat[stat.rindex(")") + 2:].split()[1])


def descendants():
    me = os.getpid()
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            ppid = parent_of(int(entry))
            if ppid is not None:
                parents[int(entry)] = ppid
    found, frontier = set(), {me}
    while frontier:
        frontier = {pid for pid, ppid in parents.items() if ppid in frontier} - found
        found |= frontier
    return found


def end_started_processes():
    """Ends every process this test started (directly or by a relaunch) and reaps it."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        pids = descendants()
        for pid in pids:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + 10
        while pids and time.monotonic() < deadline:
            for pid in list(pids):
                try:
                    done, _ = os.waitpid(pid, os.WNOHANG)
                except ChildProcessError:  # not our child, or reaped already
                    done = pid if not os.path.exists(f"/proc/{pid}") else 0
                if done:
                    pids.discard(pid)
            time.sleep(0.05)
        if not pids:
            return


def executable_of(pid):
    """The installed program a process runs: the file name of /proc/PID/exe."""
    try:
        return os.path.basename(os.readlink(f"/proc/{pid}/exe"))
    except OSError:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()


# --- X ------------------------------------------------------------------------------------

def run(*command, timeout=30, check=True):
    result = subprocess.run(command, capture_output=True, text=True, timeout=timeout)
    if check and result.returncode != 0:
        raise Failure(f"{' '.join(command)} failed ({result.returncode}): {result.stderr.strip()}")
    return result.stdout


def visible_windows():
    result = subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^Corvanta Dezod Glimmet"],
        capture_output=True, text=True, timeout=30)
    return [int(w) for w in result.stdout.split()]


def wait_for_window(other_than=()):
    """Waits for exactly one visible StepView window that is not in other_than."""
    deadline = time.monotonic() + WINDOW_TIMEOUT
    while time.monotonic() < deadline:
        windows = [w for w in visible_windows() if w not in other_than]
        if windows:
            # A hand-over may still be under way: look again once all is quiet.
            time.sleep(1.0)
            windows = [w for w in visible_windows() if w not in other_than]
            if len(windows) == 1:
                return windows[0]
            if len(windows) > 1:
                raise Failure(f"{len(windows)} StepView windows are visible, expected one")
        time.sleep(0.2)
    raise Failure(f"no StepView window appeared within {WINDOW_TIMEOUT} s")


def window_facts(window):
    name = run("xdotool", "getwindowname", str(window)).rstrip("\n")
    pid = int(run("xdotool", "getwindowpid", str(window)).strip())
    geometry = dict(
        line.split("=", 1) for line in run("xdotool", "getwindowgeometry", "--shell",
                                           str(window)).split())
    return name, pid, (int(geometry["WIDTH"]), int(geometry["HEIGHT"]))


def press_key(window, key):
    run("xdotool", "windowfocus", "--sync", str(window))
    run("xdotool", "key", "--clearmodifiers", key)


def screenshot(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    run("import", "-window", "root", path)
    log(f"  screenshot {path}")


def capture_window(window):
    """The window's pixels as (width, height, rgb bytes)."""
    data = subprocess.run(["import", "-window", str(window), "-depth", "8", "ppm:-"],
                          capture_output=True, timeout=30, check=True).stdout
    match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    if not match:
        raise Failure("could not read the window's pixels")
    width, height = int(match.group(1)), int(match.group(2))
    return width, height, data[match.end():]


def red_pixels(image, areas):
    """How many strongly red pixels lie in the areas (the red first letters of the menu's
    three lines); the wrong-resolution message covers them all."""
    width, height, pixels = image
    count = 0
    for left, top, w, h in areas:
        for y in range(max(top, 0), min(top + h, height)):
            row = pixels[3 * (y * width + left):3 * (y * width + min(left + w, width))]
            for i in range(0, len(row), 3):
                r, g, b = row[i], row[i + 1], row[i + 2]
                if r > 170 and g < 90 and b < 90:
                    count += 1
    return count


# --- the cases ----------------------------------------------------------------------------

def check_window(window, expected_exe, started_pid=None):
    name, pid, size = window_facts(window)
    exe = executable_of(pid)
    log(f"  window {window}: {exe} (pid {pid}), {size[0]}x{size[1]}, caption {name!r}")
    problems = []
    if exe != expected_exe:
        problems.append(f"the window belongs to {exe}, expected {expected_exe}")
    if started_pid is not None and pid != started_pid:
        problems.append(f"the window belongs to pid {pid}, not to the started pid {started_pid}")
    layout = LAYOUTS[expected_exe]
    gap = " " * layout.caption_gap
    if not re.fullmatch(re.escape(CAPTION_PREFIX + gap) + r"\S+", name):
        problems.append(f"caption {name!r}: expected the product name, {layout.caption_gap} "
                        "blank(s) and the web host")
    if size != layout.window:
        problems.append(f"window size {size[0]}x{size[1]}, expected "
                        f"{layout.window[0]}x{layout.window[1]}")
    return pid, problems


def start_build(build, screen, programs, artifacts, env, visit_info):
    expected_exe, expect_message = RULE[screen]
    expected_exe = expected_exe or build
    log(f"{build} on {screen}: expecting {expected_exe}"
        + (" with the wrong-resolution message" if expect_message else ""))
    program = os.path.join(programs, build)
    started = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL)
    problems = []
    try:
        window = wait_for_window()
        hand_over = expected_exe != build
        if hand_over:
            try:
                code = started.wait(timeout=WINDOW_TIMEOUT)
            except subprocess.TimeoutExpired:
                code = None
            if code is None:
                problems.append(f"{build} did not end after handing over to {expected_exe}")
            elif code != 0:
                problems.append(f"{build} ended with exit code {code} after handing over")
        elif started.poll() is not None:
            problems.append(f"{build} ended (exit code {started.returncode}) while its menu "
                            "should be showing")
        pid, found = check_window(window, expected_exe, None if hand_over else started.pid)
        problems += found

        menu_shot = os.path.join(artifacts, f"{screen}-{build}-menu.png")
        screenshot(menu_shot)
        reds = red_pixels(capture_window(window), LAYOUTS[expected_exe].click_areas)
        log(f"  red pixels of the menu lines: {reds}")
        if expect_message and reds > 0:
            problems.append("the menu lines are visible: the wrong-resolution message does "
                            "not cover them")
        if not expect_message and reds == 0:
            problems.append("the menu lines are covered (no red first letters visible): "
                            "unexpected wrong-resolution message, or no menu")

        if visit_info and not problems:
            press_key(window, "g")
            info = wait_for_window(other_than=(window,))
            info_pid, found = check_window(info, expected_exe, pid)
            problems += found
            screenshot(os.path.join(artifacts, f"{screen}-{build}-info.png"))
            if window in visible_windows():
                problems.append("the menu stays visible after the key G")
            # The key G discarded the menu: Esc makes it afresh in the same program, and its
            # start-up (the resolution check included) runs again.
            press_key(info, "Escape")
            menu = wait_for_window(other_than=(info,))
            _, found = check_window(menu, expected_exe, pid)
            problems += [f"after Esc: {p}" for p in found]
            reds = red_pixels(capture_window(menu), LAYOUTS[expected_exe].click_areas)
            if (reds == 0) != expect_message:
                problems.append("after Esc: the menu " +
                                ("lacks" if expect_message else "shows") +
                                " the wrong-resolution message")
    except Failure as failure:
        problems.append(str(failure))
        try:
            screenshot(os.path.join(artifacts, f"{screen}-{build}-failure.png"))
        except (Failure, subprocess.SubprocessError) as error:
            log(f"  no failure screenshot: {error}")
    finally:
        end_started_processes()
    deadline = time.monotonic() + 10
    while visible_windows() and time.monotonic() < deadline:
        time.sleep(0.1)
    for p in problems:
        log(f"  FAIL: {p}")
    return problems


def program_environment(drive, runtime, **more):
    """The environment the installed programs run in here: the library's drive root, the X
    platform, a private runtime folder and a sink that discards the sound; more adds to it."""
    env = dict(os.environ)
    env.pop("WAYLAND_DISPLAY", None)
    env.update({
        "STEPVIEW_DRIVE_C": drive,
        "QT_QPA_PLATFORM": "xcb",
        "XDG_RUNTIME_DIR": runtime,
        "GST_PLUGIN_FEATURE_RANK": env.get("GST_PLUGIN_FEATURE_RANK", "fakeaudiosink:MAX"),
    })
    env.update(more)
    return env


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--screen", required=True, choices=sorted(RULE))
    parser.add_argument("--programs", required=True,
                        help="folder where stepview1 and stepview2 are installed")
    parser.add_argument("--drive", required=True, help="folder that stands for drive C:")
    parser.add_argument("--artifacts", required=True, help="folder for the screenshots")
    parser.add_argument("--builds", nargs="+", choices=sorted(LAYOUTS), default=sorted(LAYOUTS),
                        help="the executables to start, in turn (default: both)")
    args = parser.parse_args()

    if not os.environ.get("DISPLAY"):
        sys.exit("startup_test.py: no DISPLAY; run it under xvfb-run")
    width, height = (int(v) for v in args.screen.split("x"))
    root = run("xdotool", "getdisplaygeometry").split()
    if (int(root[0]), int(root[1])) != (width, height):
        sys.exit(f"startup_test.py: the display is {root[0]}x{root[1]}, not {args.screen}")

    become_subreaper()
    runtime = tempfile.mkdtemp(prefix="stepview-e2e-runtime.")
    os.chmod(runtime, 0o700)
    env = program_environment(os.path.abspath(args.drive), runtime)

    problems = []
    try:
        for build in args.builds:
            # The information screen is visited from the build that keeps running here.
            visit_info = (RULE[args.screen][0] or build) == build
            problems += [f"{build}: {p}" for p in
                         start_build(build, args.screen, args.programs, args.artifacts, env,
                                     visit_info)]
    finally:
        end_started_processes()
        shutil.rmtree(runtime, ignore_errors=True)

    if problems:
        log(f"{len(problems)} problem(s) on {args.screen}:")
        for p in problems:
            log(f"  {p}")
        return 1
    log(f"{args.screen}: all as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
