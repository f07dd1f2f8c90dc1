#!/usr/bin/env python3
"""Start-up of the installed StepView programs beside a minimal Qt program, in one run.

Starts two virtual X screens of its own (1024 x 768 and 1280 x 1024), makes the demo library
with the installed stepview-demo-library, and then, round after round in a shuffled order,
starts each case and its reference:

  menu       stepview1 on 1024 x 768 until its main menu is painted; its peak memory
  hand-over  stepview1 on 1280 x 1024, which hands over to stepview2, until stepview2's
             menu is painted
  viewer     the key V in stepview1's menu until the viewer is painted
  viewer at start
             stepview1 with a library whose settings open the viewer at start-up, until
             the viewer is painted (the reference shows the viewer's picture)
  play       in that viewer, a second after it is painted, a click on Play until the first
             picture of the lesson's video is painted; then Stop and Play again, twice: the
             first play of a process against the later ones (StepView only)

The reference (bench_reference_window) shows a window of the same size with the same
picture, taken from StepView's own window as a JPEG at the start of the run; for the
hand-over it starts itself a second time, and for the viewer the key V opens a plain window
with the viewer's picture. The times come from the programs' start-up trace
(STEPVIEW_STARTUP_TRACE) on the system's monotonic clock: from just before the program is
started (the key press for the viewer) to the first picture of the window sent to the X
server. Prints the medians and their ratios.

    startup_bench.py --prefix PREFIX --reference PATH [--prefix LABEL=PREFIX ...] [--runs N]

PREFIX is an install prefix (cmake --install BUILD --prefix PREFIX); several may be given,
each labelled, to compare builds in the same run.
"""

import argparse
import ctypes
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SETTLE = 0.3  # seconds a painted window is left alone before it is ended
TIMEOUT = 30  # seconds; a guard against hanging
# The centres of the viewer's Play and Stop buttons in stepview1's window.
PLAY_BUTTON = ("300", "708")
STOP_BUTTON = ("428", "708")


class Failure(Exception):
    pass


def become_subreaper():
    """stepview1 and the reference start the second program detached: as subreaper this
    process inherits it, ends it and reads its resource use."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(36, 1, 0, 0, 0) != 0:  # PR_SET_CHILD_SUBREAPER
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


class Display:
    """A virtual X screen of its own for the run."""

    def __init__(self, size):
        read, write = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{size}x24", "-nolisten", "tcp",
             "-noreset"], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise Failure(f"Xvfb {size} did not start")
        self.name = f":{number}"

    def close(self):
        self.server.terminate()
        self.server.wait()


def xdotool(display, *args):
    env = dict(os.environ, DISPLAY=display.name)
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True,
                          timeout=TIMEOUT).stdout


class Trace:
    def __init__(self, folder):
        self.path = os.path.join(folder, "trace")

    def reset(self):
        open(self.path, "w").close()

    def events(self):
        with open(self.path) as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 3:
                    yield int(parts[0]), int(parts[1]), parts[2], " ".join(parts[3:])

    def wait_for(self, event, after=0, pid=None, detail=None):
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            for ns, p, e, d in self.events():
                if e == event and ns > after and (pid is None or p == pid) and \
                        (detail is None or d == detail):
                    return ns, p
            time.sleep(0.005)
        raise Failure(f"no '{event}' in the trace within {TIMEOUT} s")


def end(pids):
    """Ends the processes and returns their peak resident memory in MB, by pid."""
    peaks = {}
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    for pid in pids:
        try:
            _, _, usage = os.wait4(pid, 0)
            peaks[pid] = usage.ru_maxrss / 1024
        except ChildProcessError:
            pass
    # Reap anything else that was left to this process.
    while True:
        try:
            if os.waitpid(-1, os.WNOHANG) == (0, 0):
                break
        except ChildProcessError:
            break
    return peaks


class Bench:
    def __init__(self, args, folder):
        self.args = args
        self.folder = folder
        self.trace = Trace(folder)
        self.small = Display("1024x768")
        self.large = Display("1280x1024")
        self.drive = os.path.join(folder, "drive_c")
        self.pictures = {}

    def env(self, display, drive=None):
        return dict(os.environ, DISPLAY=display.name, QT_QPA_PLATFORM="xcb",
                    STEPVIEW_DRIVE_C=drive or self.drive, STEPVIEW_STARTUP_TRACE=self.trace.path)

    def start(self, command, display, drive=None):
        self.trace.reset()
        t0 = time.monotonic_ns()
        process = subprocess.Popen(command, env=self.env(display, drive),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        return t0, process

    def painted(self, t0, pid=None):
        painted, painted_pid = self.trace.wait_for("painted", after=t0, pid=pid)
        mapped, _ = self.trace.wait_for("mapped", after=t0, pid=painted_pid)
        return mapped, painted, painted_pid

    def press_v(self, display, pid):
        windows = xdotool(display, "search", "--onlyvisible", "--pid", str(pid)).split()
        if len(windows) != 1:
            raise Failure(f"expected one visible window of pid {pid}, found {len(windows)}")
        xdotool(display, "windowfocus", "--sync", windows[0])
        xdotool(display, "key", "v")
        return windows[0]

    # --- the cases, each returning its figures ---------------------------------------------

    def menu(self, command):
        t0, process = self.start(command, self.small)
        mapped, painted, pid = self.painted(t0, process.pid)
        time.sleep(SETTLE)
        peak = end([process.pid])[process.pid]
        return {"menu mapped": mapped - t0, "menu painted": painted - t0, "menu peak MB": peak}

    def hand_over(self, command):
        t0, process = self.start(command, self.large)
        mapped, painted, pid = self.painted(t0)
        if pid == process.pid:
            raise Failure(f"{command[0]} showed a window instead of handing over")
        time.sleep(SETTLE)
        end([process.pid, pid])
        return {"hand-over mapped": mapped - t0, "hand-over painted": painted - t0}

    def viewer(self, command):
        t0, process = self.start(command, self.small)
        _, menu_painted, _ = self.painted(t0, process.pid)
        self.press_v(self.small, process.pid)
        key, _ = self.trace.wait_for("key", after=menu_painted, pid=process.pid)
        _, painted, _ = self.painted(key, process.pid)
        time.sleep(SETTLE)
        end([process.pid])
        return {"viewer painted after V": painted - key}

    def viewer_at_start(self, command):
        """stepview1 with a library whose settings open the viewer at start-up; the
        reference shows a window with the viewer's picture."""
        reference = os.path.abspath(command[0]) == os.path.abspath(self.args.reference)
        t0, process = self.start(command, self.small, None if reference else self.viewer_drive)
        _, painted, _ = self.painted(t0, process.pid)
        time.sleep(SETTLE)
        end([process.pid])
        return {"viewer at start painted": painted - t0}

    def play(self, command):
        t0, process = self.start(command, self.small)
        _, menu_painted, _ = self.painted(t0, process.pid)
        self.press_v(self.small, process.pid)
        key, _ = self.trace.wait_for("key", after=menu_painted, pid=process.pid)
        self.painted(key, process.pid)
        time.sleep(1.0)  # the viewer is left alone a moment, as anyone looking at it does
        window = xdotool(self.small, "search", "--onlyvisible", "--pid",
                         str(process.pid)).split()[0]
        plays = []
        for _ in range(3):
            xdotool(self.small, "mousemove", "--window", window, *PLAY_BUTTON, "click", "1")
            started, _ = self.trace.wait_for("step", after=plays[-1][1] if plays else key,
                                             pid=process.pid, detail="play")
            frame, _ = self.trace.wait_for("step", after=started, pid=process.pid,
                                           detail="frame")
            plays.append((started, frame))
            time.sleep(0.3)
            xdotool(self.small, "mousemove", "--window", window, *STOP_BUTTON, "click", "1")
            time.sleep(0.3)
        end([process.pid])
        return {"first Play to first frame": plays[0][1] - plays[0][0],
                "later Play to first frame": statistics.mean(f - s for s, f in plays[1:])}

    # --- set-up ------------------------------------------------------------------------------

    def make_library(self, prefix):
        tool = os.path.join(prefix, "bin", "stepview-demo-library")
        subprocess.run(["bash", tool, "--drive-c", self.drive], check=True,
                       stdout=subprocess.DEVNULL, timeout=600)
        # A copy whose settings open the viewer at start-up.
        self.viewer_drive = os.path.join(self.folder, "drive_c_viewer")
        shutil.copytree(self.drive, self.viewer_drive)
        subprocess.run([os.path.join(prefix, "bin", "stepview-library"), "settings",
                        "--start-in-viewer", "on"], check=True, stdout=subprocess.DEVNULL,
                       env=dict(os.environ, STEPVIEW_DRIVE_C=self.viewer_drive), timeout=60)

    def capture(self, display, window, name):
        path = os.path.join(self.folder, name + ".jpg")
        env = dict(os.environ, DISPLAY=display.name)
        subprocess.run(["import", "-window", window, "-quality", "92", path], env=env,
                       check=True, timeout=TIMEOUT)
        size = subprocess.run(["identify", "-format", "%wx%h", path], capture_output=True,
                              text=True, check=True).stdout.strip()
        self.pictures[name] = f"{size}:{path}"

    def take_pictures(self, programs):
        """The reference's pictures: StepView's own menus and viewer, as JPEGs."""
        t0, process = self.start([os.path.join(programs, "stepview1")], self.small)
        self.painted(t0, process.pid)
        time.sleep(SETTLE)
        window = xdotool(self.small, "search", "--onlyvisible", "--pid",
                         str(process.pid)).split()[0]
        self.capture(self.small, window, "menu1024")
        window = self.press_v(self.small, process.pid)
        key, _ = self.trace.wait_for("key", pid=process.pid)
        self.painted(key, process.pid)
        time.sleep(SETTLE)
        window = xdotool(self.small, "search", "--onlyvisible", "--pid",
                         str(process.pid)).split()[0]
        self.capture(self.small, window, "viewer1024")
        end([process.pid])

        t0, process = self.start([os.path.join(programs, "stepview2")], self.large)
        _, _, pid = self.painted(t0, process.pid)
        time.sleep(SETTLE)
        window = xdotool(self.large, "search", "--onlyvisible", "--pid", str(pid)).split()[0]
        self.capture(self.large, window, "menu1280")
        end([process.pid])

    def close(self):
        self.small.close()
        self.large.close()


def median_ms(values):
    return statistics.median(values) / 1e6


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--prefix", action="append", required=True,
                        help="install prefix of StepView, optionally LABEL=PREFIX; repeatable")
    parser.add_argument("--reference", required=True, help="the bench_reference_window program")
    parser.add_argument("--runs", type=int, default=15, help="rounds (default 15)")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "import", "identify"):
        if not shutil.which(tool):
            sys.exit(f"startup_bench.py: {tool} is needed (packages xvfb, xdotool, imagemagick)")

    builds = []
    for item in args.prefix:
        label, _, prefix = item.rpartition("=")
        prefix = os.path.abspath(prefix)
        builds.append((label or "StepView", os.path.join(prefix, "libexec", "stepview")))

    become_subreaper()
    folder = tempfile.mkdtemp(prefix="stepview-startup-")
    bench = Bench(args, folder)
    try:
        bench.make_library(os.path.abspath(builds[0][1] + "/../.."))
        bench.take_pictures(builds[0][1])
        ref = os.path.abspath(args.reference)
        p = bench.pictures
        cases = []
        for label, programs in builds:
            one = os.path.join(programs, "stepview1")
            cases += [(label, bench.menu, [one]), (label, bench.hand_over, [one]),
                      (label, bench.viewer, [one]), (label, bench.viewer_at_start, [one]),
                      (label, bench.play, [one])]
        cases += [("reference", bench.menu, [ref, p["menu1024"]]),
                  ("reference", bench.hand_over, [ref, "--hand-over", p["menu1280"]]),
                  ("reference", bench.viewer, [ref, p["menu1024"], p["viewer1024"]]),
                  ("reference", bench.viewer_at_start, [ref, p["viewer1024"]])]

        results = {}
        load = [os.getloadavg()[0]]
        for run in range(args.runs):
            random.shuffle(cases)
            for label, case, command in cases:
                for name, value in case(command).items():
                    results.setdefault(name, {}).setdefault(label, []).append(value)
            load.append(os.getloadavg()[0])
            print(f"round {run + 1}/{args.runs} done, load {load[-1]:.2f}", file=sys.stderr)
    finally:
        bench.close()
        shutil.rmtree(folder, ignore_errors=True)

    labels = [label for label, _ in builds]
    print(f"{args.runs} interleaved rounds; load average (1 min) from {min(load):.2f} to "
          f"{max(load):.2f}, median {statistics.median(load):.2f}, on {os.cpu_count()} cores\n")
    header = "| | " + " | ".join(labels) + " | reference | " + \
        " | ".join(f"{label} / reference" for label in labels) + " |"
    print(header)
    print("|---" * (2 + 2 * len(labels)) + "|")
    for name, by_label in results.items():
        if "reference" not in by_label:
            continue
        memory = name.endswith("MB")
        ref_values = by_label["reference"]
        ref_value = statistics.median(ref_values) if memory else median_ms(ref_values)
        cells, ratios = [], []
        for label in labels:
            value = statistics.median(by_label[label]) if memory else median_ms(by_label[label])
            cells.append(f"{value:.1f} MB" if memory else f"{value:.0f} ms")
            ratios.append(f"{value / ref_value:.2f}")
        reference = f"{ref_value:.1f} MB" if memory else f"{ref_value:.0f} ms"
        print(f"| {name} | " + " | ".join(cells) + f" | {reference} | " + " | ".join(ratios) + " |")

    first, later = results["first Play to first frame"], results["later Play to first frame"]
    print("\n| | " + " | ".join(labels) + " |")
    print("|---" * (1 + len(labels)) + "|")
    for name, values in (("first Play to first frame", first), ("later Play to first frame", later)):
        print(f"| {name} | " + " | ".join(f"{median_ms(values[l]):.0f} ms" for l in labels) + " |")
    print("| first / later | " + " | ".join(
        f"{median_ms(first[l]) / median_ms(later[l]):.2f}" for l in labels) + " |")


if __name__ == "__main__":
    main()
