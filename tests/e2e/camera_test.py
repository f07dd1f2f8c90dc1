#!/usr/bin/env python3
"""Dancing along with the camera in the practice view of the installed stepview1, end to end.

The lesson, A-0, is a video whose frames carry their number (practice_test.py's, read back
from the screen with its helpers); the camera is a stand-in given through
STEPVIEW_CAMERA_PIPELINE: a video of numbered frames played at its own pace, as a live camera
sends them. With a tempo tapped, the one marked and the count-in on:

- Ctrl+K opens the camera beside the lesson, its picture mirrored;
- Ctrl+R from the lesson's start counts in and records; while it plays, the lesson's frame
  number and the camera's are read together from the screen;
- Ctrl+R stops: the take is in the lesson's takes folder with its stamps (those of the
  count-in before the lesson's start) and opens beside the lesson at once;
- paused on lesson frames seen during the recording, the take shows the camera's frame that
  was on screen with them.

    camera_test.py --programs DIR --tool FILE --artifacts DIR
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import practice_test as pt  # noqa: E402  (the numbered lesson and the screen's helpers)

e2e = pt.e2e
BUILD = "stepview1"
CAMERA_SECONDS = 60
CAMERA_SIZE = (160, 120)
RECORD_SECONDS = 6
# Frames apart the take and the camera as seen live may be: the screen is sampled while
# both move, and each picture reaches the screen a little after it was taken.
SLACK = 2


class Failure(e2e.Failure):
    pass


def make_camera_video(path):
    """The camera's pictures: numbered frames as the lesson's, raw (a parser of raw video
    times them, where a demuxer's pads would need linking as they come)."""
    w, h = CAMERA_SIZE
    picture = f"color=c=0x{bytes(pt.GROUND).hex()}:s={w}x{h}:r={pt.FPS}:d={CAMERA_SECONDS}"
    for bit in range(pt.BITS):
        picture += (f",drawbox=x=iw*{bit}/10:y=ih*5/6:w=iw/10:h=ih/6:color=white:t=fill:"
                    f"enable='eq(mod(floor(n/{1 << bit}),2),1)'")
    e2e.run("ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
            picture + ",format=yuv420p", "-f", "rawvideo", path, timeout=300)


def camera_pipeline(path):
    """The stand-in camera: the frames at their own pace, JPEG-encoded as a webcam sends
    them."""
    w, h = CAMERA_SIZE
    return (f"filesrc location={path} ! rawvideoparse width={w} height={h} format=i420 "
            f"framerate={pt.FPS}/1 ! identity sync=true ! jpegenc")


def pictures(screen, rect):
    """The pictures in the window, left to right: the runs of columns holding the ground."""
    wx, wy, ww, wh = rect
    pixels = screen.grab(wx, wy, ww, wh)
    columns = {}
    for y in range(pixels.top, pixels.top + pixels.height, 2):
        for x in range(pixels.left, pixels.left + pixels.width, 2):
            if pt.is_ground(pixels.rgb(x, y)):
                columns.setdefault(x, []).append(y)
    runs = []
    for x in sorted(columns):
        if runs and x - runs[-1][-1] <= 8:
            runs[-1].append(x)
        else:
            runs.append([x])
    found = []
    for run in runs:
        ys = [y for x in run for y in columns[x]]
        if len(ys) < 500:
            continue
        left, top, width, height = run[0], min(ys), run[-1] + 2 - run[0], max(ys) + 2 - min(ys)
        # Read a little above the bottom edge, clear of the outline of the side with the focus.
        height -= 8
        # Side by side at one height the two 4:3 pictures touch: the lesson's is the left one.
        lesson = round((height + 8) * 4 / 3)
        if width > lesson * 3 // 2:
            found.append(pt.Picture(screen, (left, top, lesson, height)))
            found.append(pt.Picture(screen, (left + lesson, top, width - lesson, height)))
        else:
            found.append(pt.Picture(screen, (left, top, width, height)))
    return found


def two_pictures(screen, window, what, mirrored):
    """The lesson's picture and the other side's once both read; the other read mirrored
    or not."""
    deadline = time.monotonic() + pt.WAIT
    seen = []
    while time.monotonic() < deadline:
        found = pictures(screen, pt.window_rect(window))
        seen = [(p.left, p.top, p.width, p.height) for p in found]
        if (len(found) == 2 and found[0].read() is not None and
                found[1].read(mirrored) is not None):
            return found
        time.sleep(0.3)
    raise Failure(f"{what}: two readable pictures do not show (found {seen})")


def takes_folder(drive):
    return os.path.join(drive, "cvglim", "takes", pt.CODE)


def run_case(programs, drive, env, artifacts, problems):
    def check(condition, problem):
        if not condition:
            problems.append(problem)
            e2e.log(f"  FAIL: {problem}")

    screen = pt.Screen()
    try:
        _, _, window = pt.open_practice_view(BUILD, programs, env)
        rect, lesson = pt.find_picture(screen, window)
        # The counts: eight taps at 120 BPM, the one, the count-in on.
        pt.keys(window, *["t"] * 8, delay_ms=500)
        pt.keys(window, "1", "k", "space")
        pt.wait_for_entry(drive, "a tempo, a one and the count-in",
                          lambda e: e.get("bpm", 0) > 0 and e.get("countIn") is True)

        pt.keys(window, "ctrl+k")
        lesson, camera = two_pictures(screen, window, "the camera opened", mirrored=True)
        e2e.screenshot(os.path.join(artifacts, f"{BUILD}-camera-open.png"))
        check(camera.read(True) is not None, "the camera's picture does not read mirrored")

        pt.keys(window, "Home")
        lesson.settled()
        pt.keys(window, "ctrl+r")
        started = time.monotonic()
        seen = {}  # lesson frame -> camera frames read with it
        while time.monotonic() - started < RECORD_SECONDS:
            number = lesson.read()
            shown = camera.read(True)
            again = lesson.read()
            if number is not None and number == again and shown is not None and number > 0:
                seen.setdefault(number, []).append(shown)
            time.sleep(0.03)
        e2e.screenshot(os.path.join(artifacts, f"{BUILD}-camera-recording.png"))
        pt.keys(window, "ctrl+r")
        check(len(seen) > RECORD_SECONDS * pt.FPS // 4,
              f"only {len(seen)} lesson frames were read with the camera's while recording")

        deadline = time.monotonic() + pt.WAIT
        names = []
        while time.monotonic() < deadline:
            folder = takes_folder(drive)
            names = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
            if any(n.endswith(".webm") for n in names) and any(
                    n.endswith(".stamps") for n in names):
                break
            time.sleep(0.2)
        takes = [n for n in names if n.endswith(".webm")]
        if not takes:
            raise Failure(f"no take was put in {takes_folder(drive)}: {names}")
        with open(os.path.join(takes_folder(drive), takes[0] + ".stamps"), encoding="utf-8") as f:
            lines = f.read().splitlines()
        stamps = [tuple(float(v) for v in line.split()) for line in lines[1:] if line]
        e2e.log(f"  take {takes[0]}: {len(stamps)} frames, lesson from {stamps[0][1]:.0f} ms")
        check(lines and lines[0] == "# stepview take stamps 1", "the stamps file has no header")
        check(stamps and stamps[0][1] < 0, "no frame was stamped in the count-in")

        # The take beside the lesson: not mirrored, on the lesson by its stamps.
        pt.keys(window, "space")
        lesson, take = two_pictures(screen, window, "the take opened", mirrored=False)
        e2e.screenshot(os.path.join(artifacts, f"{BUILD}-camera-take.png"))
        frames = sorted(seen)
        probes = [frames[len(frames) // 4], frames[len(frames) // 2], frames[3 * len(frames) // 4]]
        case = pt.Case(BUILD, programs, drive, "", artifacts, env)
        case.screen = screen
        for frame in probes:
            case.go_to(window, lesson, frame)
            time.sleep(0.5)
            shown = take.settled()
            live = statistics.median(seen[frame])
            e2e.log(f"  lesson frame {frame}: the take shows {shown}, the camera showed {live}")
            check(abs(shown - live) <= SLACK,
                  f"paused on lesson frame {frame} the take shows camera frame {shown}; "
                  f"{seen[frame]} showed with it while recording")
    except e2e.Failure:
        e2e.screenshot(os.path.join(artifacts, f"{BUILD}-camera-failure.png"))
        raise
    finally:
        e2e.end_started_processes()
        screen.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--programs", required=True)
    parser.add_argument("--tool", required=True, help="the installed stepview-library")
    parser.add_argument("--artifacts", required=True)
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("camera_test.py: no DISPLAY; run it under xvfb-run")

    e2e.become_subreaper()
    work = tempfile.mkdtemp(prefix="stepview-e2e-camera.")
    drive = os.path.join(work, "drive_c")
    runtime = os.path.join(work, "runtime")
    os.mkdir(runtime, 0o700)
    os.makedirs(args.artifacts, exist_ok=True)
    problems = []
    try:
        os.makedirs(drive)
        pt.make_library(args.tool, drive, work)
        camera = os.path.join(work, "camera.yuv")
        make_camera_video(camera)
        env = e2e.program_environment(drive, runtime, XDG_CACHE_HOME=os.path.join(work, "cache"),
                                      STEPVIEW_CAMERA_PIPELINE=camera_pipeline(camera))
        e2e.log(f"{BUILD}: dancing along with a stand-in camera")
        run_case(args.programs, drive, env, args.artifacts, problems)
    except e2e.Failure as failure:
        problems.append(str(failure))
        e2e.log(f"  FAIL: {failure}")
    finally:
        e2e.end_started_processes()
        shutil.rmtree(work, ignore_errors=True)
    for p in problems:
        e2e.log(f"FAIL: {p}")
    if not problems:
        e2e.log(f"{BUILD}: all as expected")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
