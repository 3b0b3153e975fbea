#!/usr/bin/env python3
"""A shutdown step that never completes holds the exit up by its 12 s and no more.

Runs the host with a stalled step (zv_quit_stall_host: the real host, start-up, root view and
quit sequence, plus one step named "stalled") and quits it once by SIGTERM and once by the
window's close button, the two side by side on displays of their own, so the test waits out
the limit once. Each time a second SIGTERM comes two seconds into the quit and must be
ignored. The process must end with status 0 between 11 and 16 s after the quit began, the
stalled step must be reported as abandoned, and the database must have been closed cleanly
before the exit: its write-ahead log folded back and removed, the file intact.
"""

import argparse
import os
import signal
import sqlite3
import sys
import threading
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zv_driver import DriverError, Session  # noqa: E402


def quit_once(host, artefacts, how):
    with Session(f"quit_time_limit_{how.replace(' ', '_')}", artefacts) as s:
        s.seed_prefs({"seen_disclaimer_v1": True})
        app = s.start(host, label="quit_stall_host")
        opened = app.wait_log(r"^database (open|failed: .*)$", 60)
        if opened.group(1) != "open":
            raise DriverError(f"{how}: {opened.group(0)}")
        app.window()
        wal = s.db_path + "-wal"
        if not os.path.exists(wal):
            raise DriverError(f"no write-ahead log beside the open database ({wal}): the check below would prove nothing")

        began = time.monotonic()
        if how == "SIGTERM":
            app.send(signal.SIGTERM)
            app.wait_log(r"quit: signal 15$", 10)
        else:
            app.close_button()
            app.wait_log(r"quit: close button$", 10)
        time.sleep(2)
        app.send(signal.SIGTERM)
        app.wait_log(r"quit: signal 15 ignored, the quit sequence is running", 10)

        status = app.wait_exit(30)
        took = time.monotonic() - began
        print(f"{how}: exit status {status} after {took:.1f} s")
        if status != 0:
            raise DriverError(f"{how}: exit status {status}")
        if not 11.0 <= took <= 16.0:
            raise DriverError(f"{how}: the program ended {took:.1f} s after the quit began, not 11 to 16 s")
        app.wait_log(r"DesktopExit: stalled did not finish in 12000 ms; closing anyway", 1)
        if any("DesktopExit: database" in line for line in app.log_lines()):
            raise DriverError(f"{how}: the database close did not end cleanly")
        if os.path.exists(wal):
            raise DriverError(f"{how}: the write-ahead log is still there: the database was not closed")
        with sqlite3.connect(s.db_path) as db:
            (check,), = db.execute("PRAGMA integrity_check").fetchall()
            (version,), = db.execute("PRAGMA user_version").fetchall()
        if check != "ok" or version == 0:
            raise DriverError(f"{how}: integrity_check {check!r}, user_version {version}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--artefacts", required=True)
    args = parser.parse_args()
    failures = {}

    def run(how):
        try:
            quit_once(args.host, args.artefacts, how)
        except BaseException as error:  # noqa: BLE001 - reported below, with the other way's
            failures[how] = error

    ways = [threading.Thread(target=run, args=(how,)) for how in ("SIGTERM", "close button")]
    for way in ways:
        way.start()
    for way in ways:
        way.join()
    for how, error in failures.items():
        print(f"{how}: {error}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
