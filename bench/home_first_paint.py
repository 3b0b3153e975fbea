#!/usr/bin/env python3
"""Home's first paint on a large catalogue, timed from the program's own frames.

    bench/home_first_paint.py --build BUILD_DIR [--runs 3]

Runs the program as the whole-program tests do (its own Xvfb display, a private D-Bus session
and keyring, a throwaway HOME) against zv_standins serving 100,000 films in 400 categories, 8
of them named as new titles' shelves, and 30,000 series in 150 categories: first on a fresh
database (the line added through onboarding), then a warm start in the same HOME. Home is the
shell's first tab, and the shell shows the library splash until Home is ready.

- first_belt_ms: from the shell's first frame to the first frame holding a belt of Home that
  shows something ("SCREEN homeRow: belt:…", then that row's "first frame" line).
- home_ready_ms: to the shell's first frame, which is the library splash lifting; on the fresh
  database from the key that answers onboarding's last step, on the warm start from the
  process's start.
- walk_requests: the film and series category lists the stand-in panel was asked for (GET
  /catalogue of its control server) until none has come for 5 s; whole-list requests (the
  search index's) are counted apart.
- ui_stall_max_ms: the longest the UI loop kept a _NET_WM_PING waiting (below), over the walk:
  from its first category request (on the warm start, which asks for none, from the start-up
  splash's first frame) to the program's first quiet second after its last one.
- peak_rss_mb: VmHWM at the end of the walk.

The ping: every 5 ms a _NET_WM_PING client message goes to the program's window; Qt answers it
to the root window from the UI thread as it handles the window system's events, so an answer
waits as long as the UI loop is busy with something else. No window manager runs on the
display; listening on the root window for the notify masks does not make this one.

Each run prints its figures; the last lines are the medians over the runs. Every run's log, its
requests, CPU samples and pings (<label>.log.walk.json) stay among the artefacts.
With BUILD_DIR/bench/top_ten built (ZV_BUILD_BENCH=ON) it also runs that and prints top10_ms.
"""

import argparse
import ctypes
import ctypes.util
import json
import os
import select
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from scenarios import acknowledge_disclaimer, reach_shell_with_line  # noqa: E402
from zv_driver import Session, Standins  # noqa: E402

CATALOGUE = {
    "ZV_STANDINS_MOVIES": "100000",
    "ZV_STANDINS_VOD_CATEGORIES": "400",
    "ZV_STANDINS_FRESH_VOD_CATEGORIES": "8",
    "ZV_STANDINS_SERIES": "30000",
    "ZV_STANDINS_SERIES_CATEGORIES": "150",
}
# The walk has ended once the panel has had no category request for this long.
WALK_QUIET_S = 5.0
PING_PERIOD_S = 0.005
SAMPLE_S = 0.1
# The walk's last answer has been dealt with once the program has used under a tenth of a core
# for this long.
QUIET_S = 1.0

SCREEN_FRAME = r"\bSCREEN {} first frame (-?\d+) ms after process start"


def boot_minus_monotonic_ms():
    """CLOCK_BOOTTIME, which ScreenTrace counts on, less CLOCK_MONOTONIC, the stand-in's and ours."""
    return (time.clock_gettime(time.CLOCK_BOOTTIME) - time.clock_gettime(time.CLOCK_MONOTONIC)) * 1000


def process_start_monotonic_ms(pid):
    """The process's start on CLOCK_MONOTONIC, from its start tick on the boot clock."""
    with open(f"/proc/{pid}/stat") as f:
        start_ticks = int(f.read().rsplit(")", 1)[1].split()[19])
    return start_ticks * 1000 / os.sysconf("SC_CLK_TCK") - boot_minus_monotonic_ms()


def peak_rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class PingProbe:
    """Sends _NET_WM_PING to a window every PING_PERIOD_S on its own X connection and keeps, per
    ping, when it went (CLOCK_MONOTONIC, ms) and how long its answer took."""

    CLIENT_MESSAGE = 33
    STRUCTURE_NOTIFY_MASK = 1 << 17
    SUBSTRUCTURE_NOTIFY_MASK = 1 << 19

    def __init__(self, display, window):
        x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XPending.argtypes = [ctypes.c_void_p]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._x11 = x11
        self._display = x11.XOpenDisplay(display.encode())
        if not self._display:
            raise RuntimeError(f"cannot open display {display}")
        self._window = int(window)
        self._root = x11.XDefaultRootWindow(self._display)
        self._protocols = x11.XInternAtom(self._display, b"WM_PROTOCOLS", 0)
        self._ping = x11.XInternAtom(self._display, b"_NET_WM_PING", 0)
        # Qt sends its answer to the root window for the window manager's masks; the redirect
        # one would make this the window manager, so only the notify ones are taken.
        x11.XSelectInput(self._display, self._root, self.STRUCTURE_NOTIFY_MASK | self.SUBSTRUCTURE_NOTIFY_MASK)
        x11.XFlush(self._display)
        self._sent = {}
        self.pings = []  # (sent ms, answered after ms)
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _send(self, number):
        event = XEvent()
        event.xclient.type = self.CLIENT_MESSAGE
        event.xclient.window = self._window
        event.xclient.message_type = self._protocols
        event.xclient.format = 32
        event.xclient.data[0] = self._ping
        event.xclient.data[1] = number  # the ping's timestamp field, returned as it came
        event.xclient.data[2] = self._window
        self._sent[number] = time.monotonic() * 1000
        self._x11.XSendEvent(self._display, self._window, 0, 0, ctypes.byref(event))
        self._x11.XFlush(self._display)

    def _drain(self):
        event = XEvent()
        while self._x11.XPending(self._display):
            self._x11.XNextEvent(self._display, ctypes.byref(event))
            if event.type != self.CLIENT_MESSAGE or event.xclient.data[0] != self._ping:
                continue
            sent = self._sent.pop(event.xclient.data[1], None)
            if sent is not None:
                self.pings.append((sent, time.monotonic() * 1000 - sent))

    def _run(self):
        fd = self._x11.XConnectionNumber(self._display)
        number = 1
        due = time.monotonic()
        while not self._stop.is_set():
            now = time.monotonic()
            if now >= due:
                self._send(number)
                number += 1
                due = max(due + PING_PERIOD_S, now)
            select.select([fd], [], [], max(0.0, due - time.monotonic()))
            self._drain()

    def stop(self):
        self._stop.set()
        self._thread.join()
        # A ping still unanswered counts as waiting until now.
        now = time.monotonic() * 1000
        self.pings.extend((sent, now - sent) for sent in self._sent.values())
        self._x11.XCloseDisplay(self._display)

    def longest_wait_ms(self, start_ms, end_ms):
        waits = [wait for sent, wait in self.pings if start_ms <= sent <= end_ms]
        return max(waits) if waits else float("nan")


def cpu_ms(pid):
    """User and system time the process has used so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000 / os.sysconf("SC_CLK_TCK")


class Sampler:
    """The program's CPU time and VmHWM every SAMPLE_S, on its own thread, from its start."""

    def __init__(self, pid):
        self._pid = pid
        self.samples = []  # (monotonic ms, CPU ms, VmHWM MB)
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        while not self._stop.wait(SAMPLE_S):
            try:
                self.samples.append((time.monotonic() * 1000, cpu_ms(self._pid), peak_rss_mb(self._pid)))
            except OSError:
                return

    def stop(self):
        self._stop.set()
        self._thread.join()

    def quiet_after(self, at_ms):
        """When the program first went quiet after `at_ms` (under a tenth of a core for QUIET_S),
        and the VmHWM then; None while it has not yet."""
        samples = [x for x in self.samples if x[0] >= at_ms]
        for i, (t0, c0, hwm) in enumerate(samples):
            for t1, c1, _ in samples[i + 1:]:
                if c1 - c0 >= 0.1 * QUIET_S * 1000:
                    break
                if t1 - t0 >= QUIET_S * 1000:
                    return t0, hwm
        return None


def category_requests(standins, before):
    """This run's film and series list requests for one category, and those for a whole list."""
    with urllib.request.urlopen(standins["control"] + "catalogue", timeout=10) as reply:
        asked = json.loads(reply.read().decode())[before:]
    return [a for a in asked if a["category"]], [a for a in asked if not a["category"]]


def request_log_size(standins):
    with urllib.request.urlopen(standins["control"] + "catalogue", timeout=10) as reply:
        return len(json.loads(reply.read().decode()))


def wait_walk_end(app, standins, sampler, before, from_ms, timeout=600):
    """The walk's category requests once none has come for WALK_QUIET_S, and when the walk
    ended: the program's first quiet stretch after the last of them (after `from_ms` when there
    was none), with the VmHWM then."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        asked, whole = category_requests(standins, before)
        last_ms = max([from_ms] + [a["at"] / 1000 for a in asked[-1:]])
        quiet = sampler.quiet_after(last_ms)
        if quiet and time.monotonic() * 1000 - last_ms >= WALK_QUIET_S * 1000:
            return asked, whole, quiet
        if not app.alive():
            raise RuntimeError("the program ended during the walk")
        time.sleep(0.25)
    raise RuntimeError(f"the walk did not end within {timeout} s")


def first_belt_frame_ms(app):
    """ms after process start of the first frame holding a belt of Home that shows something,
    and that belt's row. ScreenTrace writes the "first frame" lines of one name in the order the
    name was shown."""
    lines = app.log_lines()
    shown = [line.split("SCREEN homeRow: ", 1)[1] for line in lines if "SCREEN homeRow: " in line]
    frames = [int(line.split("SCREEN homeRow first frame ", 1)[1].split()[0])
              for line in lines if "SCREEN homeRow first frame " in line]
    for n, row in enumerate(shown):
        if row.startswith("belt:"):
            return (frames[n] if n < len(frames) else None), row
    return None, None


def shell_frame_ms(app, timeout=120):
    """ms after process start of the shell's first frame, wherever it is in the log."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = app.logged(SCREEN_FRAME.format("shell"))
        if found:
            return int(found.group(1))
        if not app.alive():
            raise RuntimeError("the program ended before the shell came")
        time.sleep(0.1)
    raise RuntimeError(f"no shell within {timeout} s")


def measure(app, standins, probe, sampler, before, ready_from_ms, walk_from_ms=None):
    """One run's figures. `ready_from_ms` is where home_ready_ms starts, on the monotonic clock;
    `walk_from_ms` where the walk starts when no category request marks it."""
    start_ms = process_start_monotonic_ms(app.proc.pid)
    shell_at = start_ms + shell_frame_ms(app)
    asked, whole, (end_ms, hwm) = wait_walk_end(app, standins, sampler, before, shell_at)
    probe.stop()
    sampler.stop()
    belt_ms, belt = None, None
    deadline = time.monotonic() + 30
    while belt_ms is None and time.monotonic() < deadline:
        belt_ms, belt = first_belt_frame_ms(app)
        if belt_ms is None:
            time.sleep(0.2)
    walk_from = asked[0]["at"] / 1000 if asked else (walk_from_ms or shell_at)
    with open(os.path.join(app.session.artefacts, os.path.basename(app.log_path) + ".walk.json"), "w") as f:
        json.dump({"start": start_ms, "shell": shell_at, "walk": [walk_from, end_ms], "asked": asked + whole,
                   "samples": sampler.samples, "pings": probe.pings}, f)
    return {
        "first_belt_ms": start_ms + belt_ms - shell_at if belt_ms is not None else float("nan"),
        "first_belt": belt,
        "home_ready_ms": shell_at - ready_from_ms,
        "walk_requests": len(asked),
        "whole_list_requests": len(whole),
        "walk_end_ms": end_ms - start_ms,
        "ui_stall_max_ms": probe.longest_wait_ms(walk_from, end_ms),
        "ui_stall_after_shell_ms": probe.longest_wait_ms(shell_at, end_ms),
        "peak_rss_mb": hwm,
        "peak_rss_at_stop_mb": peak_rss_mb(app.proc.pid),
    }


def one_session(zelvoview, standins_program, artefacts, label):
    with Session(label, artefacts) as s, Standins(standins_program, s.artefacts, env=CATALOGUE) as standins:
        fresh = s.start(zelvoview, label="fresh")
        sampler = Sampler(fresh.proc.pid)
        acknowledge_disclaimer(fresh)
        fresh.wait_screen("onboarding", 60)
        before = request_log_size(standins)
        probe = PingProbe(s.display, fresh.window())
        # home_ready_ms runs from the last key onboarding takes, the one that answers its last step.
        pressed = {}
        keys = fresh.keys

        def stamped_keys(*names, pause=0.25):
            pressed["ms"] = time.monotonic() * 1000
            keys(*names, pause=pause)
        fresh.keys = stamped_keys
        reach_shell_with_line(fresh, standins, shots=False)
        fresh.keys = keys
        fresh_figures = measure(fresh, standins, probe, sampler, before, pressed["ms"])
        fresh.screenshot("fresh-home")
        fresh.stop(60)

        before = request_log_size(standins)
        warm = s.start(zelvoview, label="warm")
        sampler = Sampler(warm.proc.pid)
        probe = PingProbe(s.display, warm.window(60))
        start_ms = process_start_monotonic_ms(warm.proc.pid)
        # From the content cache the walk makes no request; it starts as the start-up splash shows.
        splash_ms = start_ms + warm.wait_first_frame("splash", 60)
        warm_figures = measure(warm, standins, probe, sampler, before, start_ms, splash_ms)
        warm.screenshot("warm-home")
        warm.stop(60)
    return fresh_figures, warm_figures


def top_ten_ms(build):
    program = os.path.join(build, "bench", "top_ten")
    if not os.path.exists(program):
        return None
    out = subprocess.run([program], capture_output=True, text=True, timeout=600).stdout
    for line in out.splitlines():
        if line.startswith("top10_ms:"):
            return float(line.split(":")[1])
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the build folder")
    parser.add_argument("--runs", type=int, default=1, help="sessions (fresh, then warm); medians are printed")
    parser.add_argument("--zelvoview", help="the program to start (default: BUILD_DIR/runner/zelvoview)")
    parser.add_argument("--artefacts", default=os.path.join(tempfile.gettempdir(), "zv-bench-artefacts"))
    args = parser.parse_args()
    zelvoview = args.zelvoview or os.path.join(args.build, "runner", "zelvoview")
    standins_program = os.path.join(args.build, "tests", "zv_standins")

    runs = []
    for run in range(args.runs):
        fresh, warm = one_session(zelvoview, standins_program, args.artefacts, f"home_first_paint-{run + 1}")
        runs.append((fresh, warm))
        for kind, figures in (("fresh", fresh), ("warm", warm)):
            shown = ", ".join(f"{k} {v:.0f}" if isinstance(v, float) else f"{k} {v}" for k, v in figures.items())
            print(f"run {run + 1} {kind}: {shown}", flush=True)

    def median(kind, name):
        return statistics.median(r[kind][name] for r in runs)

    for name in ("first_belt_ms", "home_ready_ms", "walk_requests", "ui_stall_max_ms", "peak_rss_mb"):
        print(f"{name}: {median(0, name):.0f} (fresh database), {median(1, name):.0f} (warm start)")
    top10 = top_ten_ms(args.build)
    if top10 is not None:
        print(f"top10_ms: {top10:.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
