#!/usr/bin/env python3
"""The Movies and Series grids on a large catalogue, timed from the program's own frames.

    bench/catalogue_grid.py --build BUILD_DIR [--picks 20]

Runs the program as the whole-program tests do (its own Xvfb display, a private D-Bus session
and keyring, a throwaway HOME) against zv_standins serving 100,000 films in 400 categories and
30,000 series. The grid logs "SCREEN catalogTiles" when a selection's first tiles are laid out,
and ScreenTrace the frame that first shows them; key times are taken here and set against the
process's start time from /proc, so a figure runs from the key to the first frame with tiles.

Prints movies_first_grid_paint_ms (fresh database, then warm start), category_switch_p50_ms and
category_switch_p95_ms (picks in the category picker), series_first_grid_paint_ms and
peak_rss_mb (VmHWM of the warm run).
"""

import argparse
import os
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from scenarios import acknowledge_disclaimer, reach_shell_with_line  # noqa: E402
from zv_driver import Session, Standins  # noqa: E402

CATALOGUE = {
    "ZV_STANDINS_MOVIES": "100000",
    "ZV_STANDINS_VOD_CATEGORIES": "400",
    "ZV_STANDINS_SERIES": "30000",
    "ZV_STANDINS_SERIES_CATEGORIES": "120",
}


def process_start_wall(pid):
    """The process's start as wall-clock seconds, from the kernel's boot time and its start tick."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    start_ticks = int(fields[19])
    with open("/proc/stat") as f:
        boot = next(int(line.split()[1]) for line in f if line.startswith("btime "))
    return boot + start_ticks / os.sysconf("SC_CLK_TCK")


def peak_rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


def key_to_tiles_ms(app, *keys, timeout=120):
    """Sends `keys`; the time from the last one to the first frame showing new tiles."""
    app.keys(*keys[:-1], pause=0.3)
    # Only a frame after the key counts: earlier tiles lines are passed over.
    app._seen = len(app.log_lines())
    pressed = time.time()
    app.keys(keys[-1], pause=0)
    ms = app.wait_log(r"\bSCREEN catalogTiles first frame (-?\d+) ms after process start", timeout)
    return (process_start_wall(app.proc.pid) + int(ms.group(1)) / 1000 - pressed) * 1000


def open_tab(app, rights):
    """From a just-shown shell: the first Right focuses the bar's Home, then one a tab."""
    return key_to_tiles_ms(app, *(["Right"] * (rights + 1)), "Return")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the build folder")
    parser.add_argument("--picks", type=int, default=20)
    parser.add_argument("--zelvoview", help="the program to start (default: BUILD_DIR/runner/zelvoview)")
    parser.add_argument("--artefacts", default=os.path.join(tempfile.gettempdir(), "zv-bench-artefacts"))
    args = parser.parse_args()
    zelvoview = args.zelvoview or os.path.join(args.build, "runner", "zelvoview")
    standins_program = os.path.join(args.build, "tests", "zv_standins")

    with Session("catalogue_grid", args.artefacts) as s, \
            Standins(standins_program, s.artefacts, env=CATALOGUE) as standins:
        fresh = s.start(zelvoview, label="fresh")
        acknowledge_disclaimer(fresh)
        fresh.wait_screen("onboarding", 60)
        reach_shell_with_line(fresh, standins, shots=False)
        time.sleep(1)
        fresh_ms = open_tab(fresh, 2)
        fresh.screenshot("fresh-grid")
        fresh.stop(60)

        warm = s.start(zelvoview, label="warm")
        warm.wait_first_frame("shell", 60)
        time.sleep(1)
        warm_ms = open_tab(warm, 2)
        time.sleep(2)
        # Down twice and Right: the category selector; Enter opens the picker, where Down
        # leaves the search field for "All categories", then the cinema list, then the
        # categories in order.
        switches = []
        warm.keys("Down", "Down", "Right", pause=0.4)
        for pick in range(args.picks):
            warm.keys("Return", pause=0.8)
            if pick == 0:
                warm.screenshot("picker")
            switches.append(key_to_tiles_ms(warm, *(["Down"] * (pick + 3)), "Return"))
            time.sleep(0.5)
        warm.screenshot("last-pick")
        warm.keys("Escape", pause=1.0)
        series_ms = open_tab(warm, 3)
        warm.screenshot("series-grid")
        rss = peak_rss_mb(warm.proc.pid)
        warm.stop(60)

    switches.sort()
    print(f"movies_first_grid_paint_ms: {fresh_ms:.0f} (fresh database), {warm_ms:.0f} (warm start)")
    print(f"category_switch_p50_ms: {statistics.median(switches):.0f}")
    print(f"category_switch_p95_ms: {switches[min(len(switches) - 1, round(0.95 * (len(switches) - 1)))]:.0f}")
    print(f"series_first_grid_paint_ms: {series_ms:.0f}")
    print(f"peak_rss_mb: {rss:.0f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
