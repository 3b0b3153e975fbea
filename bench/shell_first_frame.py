#!/usr/bin/env python3
"""Time from process start to the first frame of the navigation shell.

    bench/shell_first_frame.py --build BUILD_DIR [--runs 7] [--screen shell|onboarding|disclaimer]

Sets up one throwaway HOME on its own Xvfb display (with a private D-Bus session and an
unlocked gnome-keyring, as the whole-program tests do), then starts the program RUNS times and
prints the "SCREEN <screen> first frame <N> ms after process start" figure of every run and
their median as `<screen>_first_frame_ms`. For the shell it first adds the stand-in panel's
line through the onboarding form, so that every start goes straight to the shell; for
onboarding the disclaimer is marked as seen; the disclaimer needs nothing.
"""

import argparse
import os
import statistics
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from scenarios import acknowledge_disclaimer, reach_shell_with_line  # noqa: E402
from zv_driver import Session, Standins  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the build folder")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--screen", choices=("shell", "onboarding", "disclaimer"), default="shell")
    parser.add_argument("--zelvoview", help="the program to start (default: BUILD_DIR/runner/zelvoview)")
    parser.add_argument("--artefacts", default=os.path.join(tempfile.gettempdir(), "zv-bench-artefacts"))
    args = parser.parse_args()
    zelvoview = args.zelvoview or os.path.join(args.build, "runner", "zelvoview")
    standins_program = os.path.join(args.build, "tests", "zv_standins")

    with Session("shell_first_frame", args.artefacts) as s, Standins(standins_program, s.artefacts) as standins:
        if args.screen == "shell":
            setup = s.start(zelvoview, label="setup")
            acknowledge_disclaimer(setup)
            setup.wait_screen("onboarding", 60)
            reach_shell_with_line(setup, standins, shots=False)
            setup.stop()
        elif args.screen == "onboarding":
            s.seed_prefs({"seen_disclaimer_v1": True})

        times = []
        for run in range(args.runs):
            app = s.start(zelvoview, label=f"run{run + 1}")
            ms = app.wait_first_frame(args.screen, 60)
            app.stop()
            times.append(ms)
            print(f"run {run + 1}: {ms} ms")
    print(f"{args.screen}_first_frame_ms: {statistics.median(times):.0f} (median of {len(times)}; "
          f"min {min(times)}, max {max(times)})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
