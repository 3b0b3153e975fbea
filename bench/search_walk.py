#!/usr/bin/env python3
"""A user typing "news" into the Search screen over 220,000 titles, timed by the frames.

    bench/search_walk.py --build BUILD_DIR [--runs 3] [--pause 1.0] [--no-arabic]

Runs the program as the whole-program tests do (its own Xvfb display, a private D-Bus session
and keyring, a throwaway HOME) against zv_standins serving 150,000 films in 300 categories,
50,000 series in 150 and 20,000 channels in 200, the last of every 250 named with "News" (and
the middle one with the Arabic "أخبار"). Each run adds the line through onboarding, waits for
the line's search index ("SEARCHINDEX <id> built in"), opens the Search tab by keys (Right
along the top bar to its search button, Return, Down into the box) and types n, e, w, s, one
key every PAUSE seconds (longer than the box's 300 ms debounce), each from its own XTEST event
so that its time is known to the millisecond.

- key_<n>_frame_ms: from the n-th key to the first frame showing that key's rows. The screen's
  controller names the query whose rows it applied ("SCREEN searchRows: <query>") and the
  screen trace logs the frame that first held them; both are on the monotonic clock here (the
  log's time stamps are QT_MESSAGE_PATTERN's boot time, which is CLOCK_MONOTONIC). It holds the
  debounce, the answer and the frame.
- key_<n>_rows_ms: from the key to the controller applying the rows (the log line's stamp).
- key_to_rows_frame_max_ms: the largest of the key_<n>_frame_ms.
- frames_between_answer_and_show_max: frames the window showed after the rows were applied and
  before the frame that held them (0: the next frame showed them), counted from outside with
  XDamage: every frame the program presents draws into its window.
- ui_stall_max_ms: the longest the UI loop kept a _NET_WM_PING waiting (home_first_paint.py
  has the method) from the first key to the last key's rows frame plus one second.

Then, once, a smaller catalogue with the app's language set to Arabic: the Search tab by keys
(Left along the mirrored bar), the Arabic word typed, and a screenshot kept as
<artefacts>/search_walk-arabic/NN-search-arabic.png to check the focus, the mirroring and the
clipping by eye.

Each run prints its figures; the last lines are the medians. Logs, screenshots, pings and
frames (<label>.log.walk.json) stay among the artefacts.
"""

import argparse
import ctypes
import ctypes.util
import json
import math
import os
import re
import select
import statistics
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from home_first_paint import PingProbe, process_start_monotonic_ms  # noqa: E402
from scenarios import acknowledge_disclaimer, reach_shell_with_line  # noqa: E402
from zv_driver import DriverError, Session, Standins  # noqa: E402

CATALOGUE = {
    "ZV_STANDINS_MOVIES": "150000",
    "ZV_STANDINS_VOD_CATEGORIES": "300",
    "ZV_STANDINS_SERIES": "50000",
    "ZV_STANDINS_SERIES_CATEGORIES": "150",
    "ZV_STANDINS_CHANNELS": "20000",
    "ZV_STANDINS_LIVE_CATEGORIES": "200",
    "ZV_STANDINS_NEWS_EVERY": "250",
}
# The Arabic look needs hits, not size.
SMALL_CATALOGUE = {"ZV_STANDINS_NEWS_EVERY": "4"}
WORD = "news"
ARABIC_WORD = "أخبار"
# Log lines stamped with CLOCK_MONOTONIC seconds (Qt's "boot" time is its monotonic clock).
PROGRAM_ENV = {
    "QT_LOGGING_RULES": "zv.ui.info=true;zv.fonts.info=true;zv.search.info=true;zv.search.index.info=true",
    "QT_MESSAGE_PATTERN": "%{time boot} %{if-category}%{category}: %{endif}%{message}",
}
STAMP = re.compile(r"^\s*(\d+\.\d{3}) ")
ROWS_SHOWN = re.compile(r"\bSCREEN searchRows: (.*)$")
ROWS_FRAME = re.compile(r"\bSCREEN searchRows first frame (-?\d+) ms after process start")


class X11:
    """The Xlib, XTEST and XDamage calls used here, on one connection of their own."""

    def __init__(self, display):
        self.x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
        self.tst = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst"))
        self.dmg = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xdamage"))
        x = self.x
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XStringToKeysym.restype = ctypes.c_ulong
        x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x.XKeysymToKeycode.restype = ctypes.c_ubyte
        x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.tst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.dmg.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                   ctypes.POINTER(ctypes.c_int)]
        self.dmg.XDamageCreate.restype = ctypes.c_ulong
        self.dmg.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        self.dmg.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
        self.dmg.XDamageDestroy.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.dpy = x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError(f"cannot open display {display}")

    def close(self):
        self.x.XCloseDisplay(self.dpy)


class KeyPresser:
    """Presses keys through XTEST and notes, per key, when the press left (CLOCK_MONOTONIC ms)."""

    def __init__(self, display):
        self._x = X11(display)

    def press(self, name):
        x, dpy = self._x.x, self._x.dpy
        code = x.XKeysymToKeycode(dpy, x.XStringToKeysym(name.encode()))
        if not code:
            raise RuntimeError(f"no key code for {name!r}")
        self._x.tst.XTestFakeKeyEvent(dpy, code, 1, 0)
        x.XSync(dpy, 0)
        at = time.monotonic() * 1000
        self._x.tst.XTestFakeKeyEvent(dpy, code, 0, 0)
        x.XSync(dpy, 0)
        return at

    def close(self):
        self._x.close()


class FrameProbe:
    """Notes every rectangle drawn into the window (XDamage's raw rectangles), with when it
    came (CLOCK_MONOTONIC ms), on its own thread and X connection. The notes come about a
    millisecond after the frame's swap is logged."""

    REPORT_RAW_RECTANGLES = 0

    def __init__(self, display, window):
        self._x = X11(display)
        base, error = ctypes.c_int(), ctypes.c_int()
        if not self._x.dmg.XDamageQueryExtension(self._x.dpy, ctypes.byref(base), ctypes.byref(error)):
            raise RuntimeError("the display has no DAMAGE extension")
        self._notify = base.value  # XDamageNotify is the extension's first event
        self._damage = self._x.dmg.XDamageCreate(self._x.dpy, int(window), self.REPORT_RAW_RECTANGLES)
        self._x.x.XFlush(self._x.dpy)
        self.rects = []  # (monotonic ms, x, y, width, height)
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        x, dpy = self._x.x, self._x.dpy
        fd = x.XConnectionNumber(dpy)
        event = (ctypes.c_long * 24)()
        raw = ctypes.cast(event, ctypes.POINTER(ctypes.c_int16))
        while not self._stop.is_set():
            select.select([fd], [], [], 0.05)
            while x.XPending(dpy):
                x.XNextEvent(dpy, event)
                if ctypes.cast(event, ctypes.POINTER(ctypes.c_int))[0] == self._notify:
                    # XDamageNotifyEvent's area (four 16-bit fields) lies at byte 64.
                    self.rects.append((time.monotonic() * 1000, raw[32], raw[33], raw[34] & 0xFFFF, raw[35] & 0xFFFF))

    def stop(self):
        self._stop.set()
        self._thread.join()
        self._x.dmg.XDamageDestroy(self._x.dpy, self._damage)
        self._x.close()

    def frames(self):
        """When each frame came: every frame the program presents is one rectangle, the whole
        window (as seen on this display); the rectangle XDamage reports on creation is dropped."""
        out = []
        for at, _, _, _, _ in self.rects:
            if not out or at - out[-1] > 0.5:
                out.append(at)
        return out


def stamped(line):
    m = STAMP.match(line)
    return float(m.group(1)) * 1000 if m else None


def rows_events(app, start_ms):
    """Every "searchRows" trace of this run: (query, applied at, first frame at), all monotonic
    ms; the frame is None while it has not come. The n-th shown line has the n-th frame line."""
    shown, frames = [], []
    for line in app.log_lines():
        m = ROWS_SHOWN.search(line)
        if m:
            shown.append((m.group(1), stamped(line)))
            continue
        m = ROWS_FRAME.search(line)
        if m:
            frames.append(start_ms + int(m.group(1)))
    return [(q, at, frames[n] if n < len(frames) else None) for n, (q, at) in enumerate(shown)]


def wait_rows(app, start_ms, query, after_ms, timeout=60):
    """The first rows of `query` applied after `after_ms`, once their frame has come."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for q, at, frame in rows_events(app, start_ms):
            if q == query and at is not None and at >= after_ms and frame is not None:
                return at, frame
        if not app.alive():
            raise DriverError("the program ended while typing")
        time.sleep(0.05)
    return None


def open_search(app, towards):
    """The Search tab by keys, the focus in its box: the first step along the bar focuses Home,
    six more pass the tabs to the search button."""
    app.keys(*[towards] * 7, pause=0.15)
    app.keys("Return")
    app.wait_screen("search", 15)
    app.wait_first_frame("search")
    app.keys("Down", pause=0.4)
    app.wait_log(r"SCREEN searchFocus: searchBox$", 5)


def walk(app, start_ms, pause):
    """Types WORD key by key; per key its time, when its rows were applied and their frame."""
    app.focus()
    presser = KeyPresser(app.session.display)
    keys = []
    try:
        for n, letter in enumerate(WORD):
            at = presser.press(letter)
            keys.append(at)
            if n < len(WORD) - 1:
                time.sleep(pause)
    finally:
        presser.close()
    wait_rows(app, start_ms, WORD, keys[-1])
    found = []
    for n, at in enumerate(keys):
        query = WORD[:n + 1]
        # None when the next key came before this one's rows: the query moved on.
        hit = next(((a, f) for q, a, f in rows_events(app, start_ms)
                    if q == query and a is not None and a >= at and f is not None), None)
        found.append((at, hit))
    return found


def one_run(zelvoview, standins_program, artefacts, label, pause):
    with Session(label, artefacts) as s, Standins(standins_program, s.artefacts, env=CATALOGUE) as standins:
        app = s.start(zelvoview, label="walk", env=PROGRAM_ENV)
        acknowledge_disclaimer(app)
        app.wait_screen("onboarding", 60)
        reach_shell_with_line(app, standins, shots=False)
        built = app.wait_log(r"SEARCHINDEX (\S+ built in .*)", 600)
        print(f"{label}: index {built.group(1)}", flush=True)
        open_search(app, "Right")
        time.sleep(1.0)
        start_ms = process_start_monotonic_ms(app.proc.pid)
        probe = PingProbe(s.display, app.window())
        frames = FrameProbe(s.display, app.window())
        try:
            found = walk(app, start_ms, pause)
            last = max([f for _, hit in found if hit for f in [hit[1]]] + [found[-1][0]])
            time.sleep(max(0.0, (last + 1000) / 1000 - time.monotonic()))
        finally:
            probe.stop()
            frames.stop()
        app.screenshot("answer")
        shown = frames.frames()
        figures = {}
        between = []
        for n, (at, hit) in enumerate(found, start=1):
            if hit is None:
                figures[f"key_{n}_frame_ms"] = float("nan")
                figures[f"key_{n}_rows_ms"] = float("nan")
                continue
            applied, frame = hit
            figures[f"key_{n}_frame_ms"] = frame - at
            figures[f"key_{n}_rows_ms"] = applied - at
            # The frame that held the rows is logged as it is swapped; its damage may come a
            # moment before the line's millisecond, hence the one of slack.
            between.append(len([f for f in shown if applied < f < frame - 1]))
        key_frames = [v for k, v in figures.items() if k.endswith("_frame_ms") and not math.isnan(v)]
        figures["key_to_rows_frame_max_ms"] = max(key_frames) if key_frames else float("nan")
        figures["frames_between_answer_and_show_max"] = max(between) if between else float("nan")
        figures["ui_stall_max_ms"] = probe.longest_wait_ms(found[0][0], last + 1000)
        figures["frames_seen"] = len([f for f in shown if found[0][0] <= f <= last])
        with open(os.path.join(s.artefacts, os.path.basename(app.log_path) + ".walk.json"), "w") as f:
            json.dump({"start": start_ms, "keys": [k for k, _ in found], "rows": rows_events(app, start_ms),
                       "frames": shown, "rects": frames.rects, "pings": probe.pings}, f)
        app.stop(60)
    return figures


def arabic_look(zelvoview, standins_program, artefacts):
    """The Search tab by keys in Arabic, the Arabic word typed; the screenshot's path."""
    with Session("search_walk-arabic", artefacts) as s, \
            Standins(standins_program, s.artefacts, env=SMALL_CATALOGUE) as standins:
        s.seed_prefs({"seen_disclaimer_v1": True, "app_locale": "ar"})
        app = s.start(zelvoview, label="arabic", env=PROGRAM_ENV)
        app.wait_screen("onboarding", 60)
        reach_shell_with_line(app, standins, shots=False)
        app.wait_log(r"SEARCHINDEX \S+ built in", 120)
        # Mirrored: the bar starts at the right, so Left walks it.
        open_search(app, "Left")
        app.screenshot("search-arabic-idle")
        start_ms = process_start_monotonic_ms(app.proc.pid)
        # xdotool maps each letter beyond the keyboard's to a spare key as it types, and now and
        # then a letter is lost: a letter at a time, and again when the box did not get them all.
        for attempt in range(3):
            typed = time.monotonic() * 1000
            for letter in ARABIC_WORD:
                app.type_text(letter, pause=0.1)
            if wait_rows(app, start_ms, ARABIC_WORD, typed, 5) is not None:
                break
            app.keys("ctrl+a", "BackSpace", pause=0.5)
        else:
            print("arabic: the Arabic word did not reach the box", flush=True)
        time.sleep(1.0)
        app.screenshot("search-arabic")
        # Down to the All chip, at the row's start; Left towards the next chip (Live, on its
        # left when mirrored); Down to the first row: each focus kept as a screenshot.
        steps = []
        for key, label in (("Down", "chip"), ("Left", "chip-left"), ("Down", "row")):
            app.keys(key, pause=0.6)
            steps.append(f"{key} -> {app.last_log(r'SCREEN searchFocus: (.*)$')}")
            app.screenshot(f"search-arabic-{label}")
        tabs = app.last_log(r"search tabs: (.*)")
        # Up to the box, Return keeps the word among the recent searches (and runs it again),
        # the box emptied by keys shows them; Down reaches the first of them.
        app.keys("Up", "Up", pause=0.5)
        app.wait_log(r"SCREEN searchFocus: searchBox$", 5)
        submitted = time.monotonic() * 1000
        app.keys("Return", pause=0.2)
        wait_rows(app, start_ms, ARABIC_WORD, submitted, 30)
        time.sleep(0.5)
        steps.append(f"Return -> {app.last_log(r'SCREEN searchFocus: (.*)$')}")
        app.keys("Up", pause=0.6)
        steps.append(f"Up -> {app.last_log(r'FOCUS (.*)$')}")
        if app.last_log(r"FOCUS (.*)$") != "searchBox":
            app.keys("Down", pause=0.6)
            steps.append(f"Down -> {app.last_log(r'FOCUS (.*)$')}")
        if app.last_log(r"FOCUS (.*)$") == "searchScopePill":
            # The box lies to the pill's left when mirrored.
            app.keys("Left", pause=0.6)
            steps.append(f"Left -> {app.last_log(r'FOCUS (.*)$')}")
        app.keys("ctrl+a", "BackSpace", pause=1.0)
        app.screenshot("search-arabic-recent")
        app.keys("Down", pause=0.6)
        steps.append(f"Down from the empty box -> {app.last_log(r'SCREEN searchFocus: (.*)$')}")
        app.screenshot("search-arabic-recent-row")
        app.stop(60)
        return s.artefacts, tabs, ", ".join(steps)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the build folder")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--pause", type=float, default=1.0, help="seconds between keys (the debounce is 0.3)")
    parser.add_argument("--no-arabic", action="store_true", help="leave out the Arabic screenshot")
    parser.add_argument("--zelvoview", help="the program to start (default: BUILD_DIR/runner/zelvoview)")
    parser.add_argument("--artefacts", default=os.path.join(tempfile.gettempdir(), "zv-bench-artefacts"))
    args = parser.parse_args()
    zelvoview = args.zelvoview or os.path.join(args.build, "runner", "zelvoview")
    standins_program = os.path.join(args.build, "tests", "zv_standins")

    runs = []
    for run in range(args.runs):
        figures = one_run(zelvoview, standins_program, args.artefacts, f"search_walk-{run + 1}", args.pause)
        runs.append(figures)
        shown = ", ".join(f"{k} {v:.0f}" for k, v in figures.items())
        print(f"run {run + 1}: {shown}", flush=True)

    for name in (runs[0] if runs else ()):
        values = [r[name] for r in runs if not math.isnan(r[name])]
        median = statistics.median(values) if values else float("nan")
        spread = f" ({min(values):.0f} to {max(values):.0f})" if len(values) > 1 else ""
        print(f"{name}: {median:.0f}{spread}")

    if not args.no_arabic:
        folder, tabs, focus = arabic_look(zelvoview, standins_program, args.artefacts)
        print(f"arabic: chips {tabs!r}; focus {focus}; screenshots in {folder}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
