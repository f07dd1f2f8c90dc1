#!/usr/bin/env python3
"""The practice view of one installed build, end to end, on a screen of its own size.

Makes a library of its own whose one lesson, A-0, is a video whose frames carry their number
(ten blocks along the bottom sixth, white for a one, the lowest bit on the left, on a blue
ground), starts the build, opens the viewer with V and the practice view with Ctrl+P, and
reads the frame on show back from the screen:

- the view opens on the lesson, its title beginning with the lesson's code;
- M mirrors the picture (the blocks read in reverse order) and lights the bar's Mirror switch;
- Z shows the feet: the lower part of the picture at 2x, the blocks along the bottom twice as
  high and wide, the middle ones filling the picture's width; M still mirrors it, and Z again
  shows the whole picture;
- at 0.5x (the key [ ten times from 1.00) the frame number advances at half the rate;
- an A-B loop set with the keys at two frames plays only the frames between them;
- with a tempo tapped (T) and the one marked (1) the counts show in the picture's corner,
  the same count on frames of the same beat and another on the next beat;
- speed, mirror, tempo and one are kept in practice.json, and after the program is quit and
  started again the view opens with the same speed and mirror;
- a video from outside the library given on the command line opens in the practice view at
  once, titled by its name, its frames on show; the speed set for it is kept by its content,
  and comes back when the program is started again on the file moved and renamed.

Screenshots go to the artifacts folder.

    practice_test.py --build stepview1 --programs DIR --tool FILE --artifacts DIR
"""

import argparse
import ctypes
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import startup_test as e2e  # noqa: E402  (shares the process and X helpers)

SCREEN = {"stepview1": (1024, 768), "stepview2": (1280, 1024)}
# Centre of the viewer's Main Menu button in its window, in pixels.
MAIN_MENU_BUTTON = {"stepview1": (108, 708), "stepview2": (212, 940)}
CODE = "A-0"
FPS = 25
SECONDS = 40  # long enough that no case reaches the end
BITS = 10
GROUND = (0x20, 0x40, 0xa0)  # the frames' blue
WAIT = 60  # seconds; a guard against hanging, not a measure of speed
PRACTICE_TITLE = " \u2013 Practice \u2013 StepView"
# The blocks the feet view (2x, the bottom edge, centred: the frame's middle half across)
# shows whole.
FEET_BITS = range(3, 7)


class Failure(e2e.Failure):
    pass


def log(message):
    e2e.log(message)


# --- the lesson --------------------------------------------------------------------------

def make_numbered_video(path, first=0, seconds=SECONDS):
    """Frames numbered from first: bit i of the number is a white block across the i-th tenth
    of the bottom sixth (the lowest bit on the left), on a blue ground; a 440 Hz tone."""
    picture = f"color=c=0x{bytes(GROUND).hex()}:s=320x240:r={FPS}:d={seconds},format=yuv420p"
    for bit in range(BITS):
        picture += (f",drawbox=x=iw*{bit}/10:y=ih*5/6:w=iw/10:h=ih/6:color=white:t=fill:"
                    f"enable='eq(mod(floor((n+{first})/{1 << bit}),2),1)'")
    e2e.run("ffmpeg", "-nostdin", "-loglevel", "error", "-y",
            "-f", "lavfi", "-i", picture,
            "-f", "lavfi", "-i", f"sine=frequency=440:duration={seconds}",
            "-c:v", "mpeg1video", "-q:v", "3", "-g", "15", "-c:a", "mp2",
            "-f", "mpeg", path, timeout=300)


def make_library(tool, drive, work):
    env = dict(os.environ, STEPVIEW_DRIVE_C=drive)
    video = os.path.join(work, "numbered.mpg")
    make_numbered_video(video)
    for command in (["init"], ["add", CODE, "Numbered frames", video]):
        result = subprocess.run([tool] + command, env=env, capture_output=True, text=True,
                                timeout=300)
        if result.returncode != 0:
            raise Failure(f"stepview-library {command[0]} failed: {result.stderr.strip()}")


def practice_entry(drive):
    path = os.path.join(drive, "cvglim", "wd", "practice.json")
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f).get("lessons", {}).get(CODE)
    except (OSError, ValueError):
        return None


def wait_for_entry(drive, what, condition):
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        entry = practice_entry(drive)
        if entry is not None and condition(entry):
            return entry
        time.sleep(0.2)
    raise Failure(f"practice.json does not hold {what} for {CODE}: {practice_entry(drive)}")


# --- the screen, read straight from the X server -------------------------------------------

class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int),
                ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Pixels:
    """A rectangle of the screen as RGB triples."""

    def __init__(self, left, top, width, height, data, stride):
        self.left, self.top, self.width, self.height = left, top, width, height
        self._data, self._stride = data, stride

    def rgb(self, x, y):
        """The colour at the screen point (x, y)."""
        i = (y - self.top) * self._stride + (x - self.left) * 4
        b, g, r = self._data[i], self._data[i + 1], self._data[i + 2]
        return r, g, b


class Screen:
    """Grabs parts of the root window with XGetImage: a few milliseconds each, so that the
    frame on show can be sampled many times a second (ImageMagick's import takes the
    screenshots that are kept)."""

    def __init__(self):
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XGetImage.restype = ctypes.POINTER(XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XFree.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._x11 = x11
        self._display = x11.XOpenDisplay(None)
        if not self._display:
            raise Failure("cannot open the X display")
        self._root = x11.XDefaultRootWindow(self._display)
        self.width, self.height = (int(v) for v in e2e.run("xdotool", "getdisplaygeometry")
                                   .split())

    def close(self):
        self._x11.XCloseDisplay(self._display)

    def grab(self, left, top, width, height):
        # A rectangle outside the screen is an X error, which ends the process: keep inside.
        left, top = max(0, left), max(0, top)
        width = max(1, min(width, self.width - left))
        height = max(1, min(height, self.height - top))
        all_planes, z_pixmap = (1 << 64) - 1, 2
        image = self._x11.XGetImage(self._display, self._root, left, top, width, height,
                                    all_planes, z_pixmap)
        if not image:
            raise Failure("XGetImage failed")
        try:
            facts = image.contents
            if facts.bits_per_pixel != 32:
                raise Failure(f"a {facts.bits_per_pixel}-bit screen; the test reads 32-bit")
            data = ctypes.string_at(facts.data, facts.bytes_per_line * height)
            stride = facts.bytes_per_line
        finally:
            self._x11.XFree(image.contents.data)
            self._x11.XFree(image)
        return Pixels(left, top, width, height, data, stride)


def is_ground(rgb):
    """The video's blue ground (and not the seek bar's blue below it)."""
    return sum(abs(c - g) for c, g in zip(rgb, GROUND)) < 60


def is_white(rgb):
    return (max(rgb) + min(rgb)) / 2 > 128 and max(rgb) - min(rgb) < 80


def is_yellow(rgb):
    r, g, b = rgb
    return r > 180 and g > 180 and b < 110


class Picture:
    """Where the lesson's picture lies on the screen, and the frame number it shows."""

    def __init__(self, screen, rect):
        self.screen = screen
        self.left, self.top, self.width, self.height = rect

    @staticmethod
    def find(screen, window_rect):
        """The bounding box of the blue ground inside the window."""
        wx, wy, ww, wh = window_rect
        pixels = screen.grab(wx, wy, ww, wh)
        xs, ys = [], []
        step = 2
        for y in range(pixels.top, pixels.top + pixels.height, step):
            for x in range(pixels.left, pixels.left + pixels.width, step):
                if is_ground(pixels.rgb(x, y)):
                    xs.append(x)
                    ys.append(y)
        if len(xs) < 1000:
            return None
        left, top = min(xs), min(ys)
        return Picture(screen, (left, top, max(xs) + step - left, max(ys) + step - top))

    def centres(self):
        # Just above the bottom edge: below the notices, which the view draws across the
        # bottom of its picture area.
        y = self.top + self.height - 4
        return y, [self.left + self.width * (2 * bit + 1) // (2 * BITS) for bit in range(BITS)]

    def read(self, mirrored=False, pixels=None):
        """The frame number on show, with the blocks read right to left when mirrored; None
        when a block is neither white nor the ground (no frame, or something over it)."""
        y, xs = self.centres()
        if pixels is None:
            pixels = self.screen.grab(self.left, y, self.width, 1)
        number = 0
        for bit, x in enumerate(reversed(xs) if mirrored else xs):
            rgb = pixels.rgb(x, y)
            if is_white(rgb):
                number |= 1 << bit
            elif not is_ground(rgb):
                return None
        return number

    def read_both(self):
        """The number read left to right and right to left, from one grab."""
        y, _ = self.centres()
        pixels = self.screen.grab(self.left, y, self.width, 1)
        return self.read(False, pixels), self.read(True, pixels)

    def sample(self, mirrored=False, within=WAIT):
        """(time, number) of a valid reading; the time is the middle of the grab."""
        deadline = time.monotonic() + within
        while time.monotonic() < deadline:
            before = time.monotonic()
            number = self.read(mirrored)
            after = time.monotonic()
            if number is not None:
                return (before + after) / 2, number
            time.sleep(0.02)
        raise Failure("the frame number cannot be read from the screen")

    def settled(self, mirrored=False, quiet=0.6):
        """The number once it has stayed the same for quiet seconds (the view is paused)."""
        deadline = time.monotonic() + WAIT
        last, since = None, time.monotonic()
        while time.monotonic() < deadline:
            _, number = self.sample(mirrored)
            if number != last:
                last, since = number, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return number
            time.sleep(0.05)
        raise Failure(f"the picture does not settle (last read {last})")

    def wait_for(self, condition, what, mirrored=False):
        deadline = time.monotonic() + WAIT
        number = None
        while time.monotonic() < deadline:
            _, number = self.sample(mirrored)
            if condition(number):
                return number
            time.sleep(0.05)
        raise Failure(f"{what}: the picture shows frame {number}")

    def corner_mask(self):
        """The white pixels of the top-right corner, where the count shows (a fifth of the
        picture high; the tempo's caption below it is left out)."""
        w, h = self.width * 3 // 10, self.height * 24 // 100
        left = self.left + self.width - w
        pixels = self.screen.grab(left, self.top, w, h)
        return {(x, y) for y in range(self.top, self.top + h)
                for x in range(left, left + w) if is_white(pixels.rgb(x, y))}


def masks_differ(a, b):
    """The share of the pixels of either mask that are not in both."""
    union = a | b
    return len(a ^ b) / len(union) if union else 0.0


def badge_mask(screen, window_rect):
    """The lit (yellow) switches of the control bar, at the bottom of the view, relative to the
    window: the speed when it is not 1.00, the mirror when it is on."""
    wx, wy, ww, wh = window_rect
    w, h = ww, wh // 5
    top = wy + wh - h
    pixels = screen.grab(wx, top, w, h)
    return {(x - wx, y - wy) for y in range(top, top + h) for x in range(wx, wx + w)
            if is_yellow(pixels.rgb(x, y))}


def badges_of(mask):
    """The mask split into its badges: runs of columns apart by more than a letter gap."""
    columns = sorted({x for x, _ in mask})
    runs = []
    for x in columns:
        if runs and x - runs[-1][1] <= 12:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    return [{(x, y) for x, y in mask if left <= x <= right} for left, right in runs]


def steady_badges(screen, window_rect, count=None):
    """The badges once count of them (any number for None) show and they stay the same for a
    moment."""
    deadline = time.monotonic() + WAIT
    last = None
    while time.monotonic() < deadline:
        mask = badge_mask(screen, window_rect)
        if mask == last and (count is None or len(badges_of(mask)) == count):
            return mask
        last = mask
        time.sleep(0.3)
    raise Failure(f"{len(badges_of(last or set()))} badges show, expected {count}")


def practice_windows():
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", PRACTICE_TITLE],
                            capture_output=True, text=True, timeout=30)
    return [int(w) for w in result.stdout.split()]


def wait_for_practice_window():
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        windows = practice_windows()
        if len(windows) == 1:
            return windows[0]
        if len(windows) > 1:
            raise Failure(f"{len(windows)} practice views are visible")
        time.sleep(0.2)
    raise Failure(f"no practice view appeared within {WAIT} s")


def window_rect(window):
    geometry = dict(line.split("=", 1) for line in
                    e2e.run("xdotool", "getwindowgeometry", "--shell", str(window)).split())
    return (int(geometry["X"]), int(geometry["Y"]), int(geometry["WIDTH"]),
            int(geometry["HEIGHT"]))


def keys(window, *names, delay_ms=None):
    e2e.run("xdotool", "windowfocus", "--sync", str(window))
    command = ["xdotool", "key", "--clearmodifiers"]
    if delay_ms is not None:
        command += ["--delay", str(delay_ms)]
    e2e.run(*command, *names, timeout=120)


def reap():
    """Reaps the programs that have ended (this process is their subreaper)."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def wait_for_no_program():
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        reap()
        if not [p for p in e2e.descendants() if e2e.executable_of(p).startswith("stepview")]:
            return True
        time.sleep(0.2)
    return False


def open_practice_view(build, programs, env):
    """Starts the build, opens the viewer and from it the practice view: (process, viewer,
    practice window)."""
    started = subprocess.Popen([os.path.join(programs, build)], env=env,
                               stdin=subprocess.DEVNULL)
    menu = e2e.wait_for_window()
    e2e.press_key(menu, "v")
    viewer = e2e.wait_for_window(other_than=(menu,))
    time.sleep(0.5)
    keys(viewer, "ctrl+p")
    return started, viewer, wait_for_practice_window()


def find_picture(screen, window):
    """The view's rectangle and its picture once the view shows a frame: 4:3, centred, and
    its number readable. (A window not yet painted shows what lies beneath it: the viewer's
    own picture.)"""
    deadline = time.monotonic() + WAIT
    seen = "nothing"
    while time.monotonic() < deadline:
        rect = window_rect(window)
        picture = Picture.find(screen, rect)
        if picture is not None:
            readings = picture.read_both()
            seen = (f"{picture.width}x{picture.height} at {picture.left},{picture.top} in the "
                    f"view at {rect}, reading {readings}")
            if (abs(picture.width / picture.height - 4 / 3) < 0.05 and
                    abs(picture.left + picture.width / 2 - (rect[0] + rect[2] / 2)) < 4 and
                    any(n is not None for n in readings)):
                return rect, picture
        time.sleep(0.3)
    raise Failure(f"the lesson's picture does not show in the practice view (found {seen})")


class Case:
    def __init__(self, build, programs, drive, cache, artifacts, env):
        self.build, self.programs, self.drive = build, programs, drive
        self.cache, self.artifacts, self.env = cache, artifacts, env
        self.problems = []
        self.screen = Screen()

    def check(self, condition, problem):
        if not condition:
            self.problems.append(problem)
            log(f"  FAIL: {problem}")
        return condition

    def shot(self, name):
        e2e.screenshot(os.path.join(self.artifacts, f"{self.build}-practice-{name}.png"))

    def wait_for_copy(self):
        folder = os.path.join(self.cache, "stepview")
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            if os.path.isdir(folder) and any(n.endswith(".mkv") for n in os.listdir(folder)):
                return
            time.sleep(0.2)
        raise Failure(f"no practice copy of the lesson was made in {folder}")

    def go_to(self, window, picture, target):
        """Pauses on frame target with the keys: the arrows for seconds, . and , for
        frames."""
        for _ in range(80):
            now = picture.settled(quiet=0.4)
            gap = target - now
            if gap == 0:
                return
            if abs(gap) >= FPS:
                key = "Right" if gap > 0 else "Left"
            else:
                key = "period" if gap > 0 else "comma"
            keys(window, key)
            picture.wait_for(lambda n, was=now: n != was, f"after the key {key}")
        raise Failure(f"frame {target} cannot be reached with the keys")

    # The first start: every case on the one lesson.
    def first_start(self):
        _, viewer, window = open_practice_view(self.build, self.programs, self.env)
        title = e2e.run("xdotool", "getwindowname", str(window)).rstrip("\n")
        rect, picture = find_picture(self.screen, window)
        log(f"  practice view {window}: {title!r} at {rect}")
        self.check(title == CODE + PRACTICE_TITLE,
                   f"the view's title is {title!r}, expected {CODE + PRACTICE_TITLE!r}")
        width, height = SCREEN[self.build]
        self.check(abs(rect[2] - width * 0.8) < width * 0.06 and
                   abs(rect[3] - height * 0.8) < height * 0.06,
                   f"the view is {rect[2]}x{rect[3]}, not about 80 % of {width}x{height}")
        log(f"  picture at {picture.left},{picture.top} {picture.width}x{picture.height}")
        _, first = picture.sample()
        log(f"  playing, frame {first}")
        self.shot("open")

        # Paused, a step asks for the practice copy, which exact moves then use.
        keys(window, "space")
        picture.settled()
        keys(window, "period")
        self.wait_for_copy()

        self.mirror(window, rect, picture)
        self.feet(window, picture)
        self.half_speed(window, picture)
        loops = self.loop(window, picture)
        self.counts(window, picture)

        # Kept for the next start: 0.75x and mirrored.
        keys(window, "BackSpace", *["bracketleft"] * 5, "m")
        badges = steady_badges(self.screen, rect)
        self.shot("kept")
        keys(window, "Escape")
        deadline = time.monotonic() + WAIT
        while practice_windows() and time.monotonic() < deadline:
            time.sleep(0.2)
        self.check(not practice_windows(), "Esc does not close the practice view")
        entry = practice_entry(self.drive)
        log(f"  practice.json after closing: {entry}")
        if self.check(entry is not None, "practice.json holds no entry for the lesson"):
            self.check(abs(entry.get("speed", 0) - 0.75) < 1e-6,
                       f"practice.json keeps speed {entry.get('speed')}, expected 0.75")
            self.check(entry.get("mirror") is True, "practice.json does not keep the mirror")
            self.check(entry.get("loops", 0) >= loops - 1,
                       f"practice.json counts {entry.get('loops')} loops, {loops} were seen")
            self.check(100 <= entry.get("bpm", 0) <= 140,
                       f"practice.json keeps tempo {entry.get('bpm')}, taps were at 120 BPM")
            self.check(entry.get("one", -1) >= 0, "practice.json keeps no one")

        # Quit: the viewer's Main Menu button, then Q on the main menu.
        e2e.run("xdotool", "mousemove", "--window", str(viewer),
                *[str(v) for v in MAIN_MENU_BUTTON[self.build]])
        e2e.run("xdotool", "click", "1")
        menu = e2e.wait_for_window(other_than=(viewer,))
        e2e.press_key(menu, "q")
        self.check(wait_for_no_program(), "the program does not end on Q")
        e2e.end_started_processes()
        return entry or {}, badges

    def mirror(self, window, rect, picture):
        now = picture.settled()
        # A number that reads the same both ways tells nothing: one frame on.
        while format(now, f"0{BITS}b") == format(now, f"0{BITS}b")[::-1]:
            keys(window, "period")
            now = picture.wait_for(lambda n, was=now: n != was, "a step")
        lit = len(badges_of(steady_badges(self.screen, rect)))
        keys(window, "m")
        picture.wait_for(lambda n: n == now, "M: the flipped frame", mirrored=True)
        plain, flipped = picture.read_both()
        log(f"  mirrored: frame {now} reads {plain} left to right, {flipped} right to left")
        self.check(flipped == now and plain != now,
                   f"mirrored, frame {now} reads {plain} left to right and {flipped} right to "
                   "left: the picture is not flipped")
        time.sleep(0.3)
        self.shot("mirrored")
        steady_badges(self.screen, rect, lit + 1)  # the mirror's switch lit
        keys(window, "m")
        picture.wait_for(lambda n: n == now, "M again: the frame as it is")
        steady_badges(self.screen, rect, lit)

    def feet_bits(self, picture, mirrored=False):
        """The bits of FEET_BITS as the feet view shows them, lowest first: each block twice
        as wide, from the left edge of the frame's middle half; None when a block is neither
        white nor the ground."""
        y = picture.top + picture.height * 3 // 4
        pixels = self.screen.grab(picture.left, y, picture.width, 1)
        value = 0
        for i, bit in enumerate(FEET_BITS):
            share = ((bit + 0.5) / BITS - 0.25) * 2
            if mirrored:
                share = 1 - share
            rgb = pixels.rgb(picture.left + int(picture.width * share), y)
            if is_white(rgb):
                value |= 1 << i
            elif not is_ground(rgb):
                return None
        return value

    def white_height(self, picture, x):
        """How high the white reaches up the column x from the picture's bottom edge."""
        pixels = self.screen.grab(x, picture.top, 1, picture.height)
        bottom = picture.top + picture.height - 4
        y = bottom
        while y > picture.top and is_white(pixels.rgb(x, y)):
            y -= 1
        return bottom - y

    def feet(self, window, picture):
        now = picture.settled()
        # A frame whose middle blocks are neither all alike nor the same both ways.
        while True:
            bits = [(now >> bit) & 1 for bit in FEET_BITS]
            if bits != bits[::-1]:
                break
            keys(window, "period")
            now = picture.wait_for(lambda n, was=now: n != was, "a step")
        expected = (now >> FEET_BITS[0]) & 0xF
        white = next(bit for bit in FEET_BITS if (now >> bit) & 1)
        plain_height = self.white_height(
            picture, picture.left + picture.width * (2 * white + 1) // (2 * BITS))
        keys(window, "z")
        deadline = time.monotonic() + WAIT
        seen = None
        while time.monotonic() < deadline and seen != expected:
            seen = self.feet_bits(picture)
            time.sleep(0.05)
        self.shot("feet")
        log(f"  Z on frame {now}: the middle blocks read {seen}, expected {expected}")
        self.check(seen == expected, f"after Z the middle blocks of frame {now} read {seen} "
                                     f"where the feet view shows {expected}")
        share = ((white + 0.5) / BITS - 0.25) * 2
        feet_height = self.white_height(picture, picture.left + int(picture.width * share))
        log(f"  block {white}: {plain_height} px high at 1x, {feet_height} px after Z")
        self.check(1.8 <= feet_height / max(1, plain_height) <= 2.2,
                   f"after Z the blocks are {feet_height} px high, {plain_height} px at 1x: "
                   "not twice as high")
        keys(window, "m")
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline and self.feet_bits(picture, mirrored=True) != expected:
            time.sleep(0.05)
        flipped, plain = self.feet_bits(picture, mirrored=True), self.feet_bits(picture)
        self.shot("feet-mirrored")
        log(f"  Z and M: the middle blocks read {plain} left to right, {flipped} mirrored")
        self.check(flipped == expected and plain != expected,
                   f"after Z and M the middle blocks read {plain} left to right and {flipped} "
                   f"right to left, expected {expected} mirrored")
        keys(window, "m", "z")
        picture.wait_for(lambda n: n == now, "Z again: the whole picture")

    def half_speed(self, window, picture):
        keys(window, "BackSpace", *["bracketleft"] * 10)
        keys(window, "space")
        # Let the speed settle, then count frames over a measured time.
        first = picture.sample()
        picture.wait_for(lambda n: n >= first[1] + 5, "playing at 0.5x")
        rates = []
        for _ in range(2):
            t1, n1 = picture.sample()
            time.sleep(3.0)
            t2, n2 = picture.sample()
            rates.append((n2 - n1) / (t2 - t1))
        rate = min(rates, key=lambda r: abs(r - FPS * 0.5))
        log(f"  0.5x: {', '.join(f'{r:.1f}' for r in rates)} frames a second, expected "
            f"{FPS * 0.5:.1f} (load {open('/proc/loadavg').read().split()[0]})")
        self.shot("half-speed")
        self.check(FPS * 0.3 <= rate <= FPS * 0.7,
                   f"at 0.5x the frames advance {rate:.1f} a second, expected about "
                   f"{FPS * 0.5:.1f}")
        keys(window, "space", "BackSpace")

    def loop(self, window, picture):
        a = picture.settled()
        keys(window, "a")
        keys(window, "Right")
        b = picture.wait_for(lambda n: n > a + 10, "the key Right")
        b = picture.settled()
        keys(window, "b", "l", "Home")
        picture.wait_for(lambda n: abs(n - a) <= 1, "Home: the loop's start")
        keys(window, "space")
        log(f"  loop from frame {a} to {b}")
        seen, wraps, last = [], 0, None
        end = time.monotonic() + 6 * (b - a) / FPS + 2
        shot = False
        while time.monotonic() < end:
            _, n = picture.sample()
            seen.append(n)
            if last is not None and n < last - 3:
                wraps += 1
            last = n
            if wraps == 2 and not shot:
                self.shot("loop")
                shot = True
            time.sleep(0.01)
        outside = sorted({n for n in seen if not a - 1 <= n <= b + 1})
        log(f"  {len(seen)} readings from {min(seen)} to {max(seen)}, {wraps} repeats")
        self.check(not outside, f"the loop {a}-{b} showed frames {outside[:10]}")
        self.check(wraps >= 3, f"the loop {a}-{b} repeated {wraps} times in 6 loop lengths")
        keys(window, "l", "space")
        return wraps

    def counts(self, window, picture):
        keys(window, "Home", "space")
        picture.wait_for(lambda n: n > 0, "playing")
        # Eight taps at 500 ms: 120 BPM at 1.0x, then the one.
        keys(window, *["t"] * 8, delay_ms=500)
        keys(window, "1")
        entry = wait_for_entry(self.drive, "a tempo and a one",
                               lambda e: e.get("bpm", 0) > 0 and e.get("one", -1) >= 0)
        bpm, one = entry["bpm"], entry["one"]
        log(f"  tapped {bpm:.2f} BPM, the one at {one} ms")
        self.check(100 <= bpm <= 140, f"taps at 120 BPM gave {bpm:.1f} BPM")
        deadline = time.monotonic() + WAIT
        while not picture.corner_mask() and time.monotonic() < deadline:
            time.sleep(0.1)
        self.shot("counts")
        self.check(picture.corner_mask(), "no count shows in the picture's corner")
        keys(window, "space")

        # Frames in the middle of a beat, away from the frames on which the count changes.
        beat = 60000.0 / bpm
        frame_ms = 1000.0 / FPS
        now = picture.settled()
        first = int((now * frame_ms - one) / beat) + 1

        def middle(k):
            return round((one + (k + 0.5) * beat) / frame_ms)

        frames = {"beat": middle(first), "same beat": middle(first) + 1,
                  "next beat": middle(first + 1), "eight beats on": middle(first + 8)}
        masks = {}
        for name, frame in frames.items():
            self.go_to(window, picture, frame)
            time.sleep(0.3)
            masks[name] = picture.corner_mask()
            log(f"  {name}: frame {frame}, {len(masks[name])} white pixels in the corner")
        self.shot("counts-paused")
        same = masks_differ(masks["beat"], masks["same beat"])
        eight = masks_differ(masks["beat"], masks["eight beats on"])
        other = masks_differ(masks["beat"], masks["next beat"])
        log(f"  corner differences: same beat {same:.3f}, eight beats on {eight:.3f}, "
            f"next beat {other:.3f}")
        self.check(masks["beat"], "no count shows while paused")
        self.check(same < 0.05, "two frames of one beat show different counts")
        self.check(eight < 0.05, "frames eight beats apart show different counts")
        self.check(other > 0.2, "frames of two beats show the same count")

    # The second start: what was kept comes back.
    def second_start(self, kept, badges_before):
        _, _, window = open_practice_view(self.build, self.programs, self.env)
        rect, picture = find_picture(self.screen, window)
        plain, flipped = None, None
        deadline = time.monotonic() + WAIT
        steps = 0
        while time.monotonic() < deadline:
            plain, flipped = picture.read_both()
            if flipped is not None and plain == flipped and steps < 3:
                # A number whose bits read the same both ways cannot tell a mirrored
                # picture: the next frame can.
                keys(window, "period")
                steps += 1
                time.sleep(0.3)
                continue
            if flipped is not None:
                break
            time.sleep(0.05)
        position = kept.get("position", 0) / (1000.0 / FPS)
        log(f"  after the restart: reads {plain} left to right, {flipped} right to left; "
            f"left at frame {position:.0f}")
        self.check(flipped is not None and position - 2 <= flipped <= position + 5 * FPS,
                   f"after the restart the picture reads {flipped} mirrored, expected about "
                   f"frame {position:.0f}")
        self.check(plain != flipped, "after the restart the picture is not mirrored")
        badges = steady_badges(self.screen, rect)
        self.shot("restarted")
        self.check(badges_before and masks_differ(badges, badges_before) < 0.05,
                   "after the restart the badges differ from those before (0.75x, Mirrored)")
        keys(window, "Escape")
        entry = wait_for_entry(self.drive, "the kept speed and mirror",
                               lambda e: e.get("mirror") is True)
        self.check(abs(entry.get("speed", 0) - 0.75) < 1e-6,
                   f"after the restart practice.json keeps speed {entry.get('speed')}")
        e2e.end_started_processes()

    # A video from outside the library, given on the command line, before and after a move.
    def outside_file(self):
        work = os.path.dirname(self.drive)
        first = os.path.join(work, "class clip.mpg")
        shutil.copy(os.path.join(work, "numbered.mpg"), first)
        moved = os.path.join(work, "moved", "renamed.mpg")
        os.makedirs(os.path.dirname(moved))
        speeds = []
        for path in (first, moved):
            if path == moved:
                os.rename(first, moved)
            subprocess.Popen([os.path.join(self.programs, self.build), path], env=self.env,
                             stdin=subprocess.DEVNULL)
            window = wait_for_practice_window()
            title = e2e.run("xdotool", "getwindowname", str(window)).rstrip("\n")
            self.check(title == os.path.basename(path) + PRACTICE_TITLE,
                       f"the view on {path} is titled {title!r}")
            rect, picture = find_picture(self.screen, window)
            picture.wait_for(lambda n: n is not None and n > 2, "frames of the file playing")
            if path == first:
                self.shot("outside-file")
                keys(window, *(["bracketleft"] * 6), delay_ms=50)
            keys(window, "Escape")
            self.check(wait_for_no_program(), "the program does not end with its view")
            with open(os.path.join(self.drive, "cvglim", "wd", "practice.json"),
                      encoding="utf-8") as f:
                lessons = json.load(f).get("lessons", {})
            files = [e for key, e in lessons.items() if key.startswith("file:")]
            speeds.append([e.get("speed") for e in files])
        log(f"  a file from outside: speeds kept {speeds[0]}, after the move {speeds[1]}")
        self.check(all(len(kept) == 1 and abs(kept[0] - 0.7) < 1e-6 for kept in speeds),
                   f"the file's speed is not kept by its content: {speeds}")

    def run(self):
        try:
            kept, badges = self.first_start()
            self.second_start(kept, badges)
            self.outside_file()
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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, choices=sorted(SCREEN))
    parser.add_argument("--programs", required=True)
    parser.add_argument("--tool", required=True, help="the installed stepview-library")
    parser.add_argument("--artifacts", required=True)
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("practice_test.py: no DISPLAY; run it under xvfb-run")

    e2e.become_subreaper()
    work = tempfile.mkdtemp(prefix="stepview-e2e-practice.")
    drive = os.path.join(work, "drive_c")
    cache = os.path.join(work, "cache")
    runtime = os.path.join(work, "runtime")
    os.mkdir(runtime, 0o700)
    # The practice copies (and GStreamer's plugin registry) go to a cache of the test's own.
    env = e2e.program_environment(drive, runtime, XDG_CACHE_HOME=cache)
    problems = []
    try:
        os.makedirs(drive)
        make_library(args.tool, drive, work)
        log(f"{args.build}: the practice view on a lesson of numbered frames")
        problems = Case(args.build, args.programs, drive, cache, args.artifacts, env).run()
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
