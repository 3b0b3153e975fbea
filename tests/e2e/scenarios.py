#!/usr/bin/env python3
"""Whole-program scenarios: the real program on its own display, driven with keys.

    scenarios.py NAME --zelvoview PATH --standins PATH --artefacts DIR

NAME is one of the functions in SCENARIOS. Screenshots and logs go to DIR/NAME.
"""

import argparse
import contextlib
import json
import os
import re
import sqlite3
import subprocess
import sys
import time
import urllib.parse
import urllib.request
import uuid

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zv_driver import DriverError, Session, Standins  # noqa: E402

ALREADY_OPEN = "ZelvoView is already open"


def acknowledge_disclaimer(app):
    app.wait_screen("disclaimer", 60)
    app.wait_first_frame("disclaimer")
    app.screenshot("disclaimer")
    # "I understand" has the focus.
    app.keys("Return")


# Between steps along the top bar: its buttons are all there, so a step needs no time to
# build the next one, only to draw the move.
BAR_PAUSE = 0.15


def fill_xtream_form(app, name, server, user, password, shot=None):
    """Types an Xtream line into the add-playlist form and submits it. The "Xtream Codes" chip
    has the focus when the form opens; each field is one step down and is typed into once it
    has the focus; Enter in the last field submits the form, as Connect does."""
    app.keys("Down")
    texts = (name, server, user, password)
    for i, text in enumerate(texts):
        app.type_text(text)
        if i < len(texts) - 1:
            app.keys("Down")
    if shot:
        app.screenshot(shot)
    app.keys("Return")


def wait_for_expired_error(app):
    """After the expired line's last retry, the form's error; the focus goes back to Connect in
    the frame after it."""
    app.wait_log(r"XTREAM retry 3/3 .* waiting 8000ms", 60)
    app.wait_log(r"add playlist error: ", 30)
    time.sleep(0.5)


def reach_shell_with_line(app, standins, shots=True):
    """From the onboarding form: the good line, then the personalise step, then the shell."""
    if shots:
        app.screenshot("form")
    fill_xtream_form(app, "E2E panel", standins["xtream"], standins["user"], standins["password"],
                     shot="form-filled" if shots else None)
    app.wait_screen("personalise", 60)
    shown = time.monotonic()
    app.wait_first_frame("personalise")
    if shots:
        app.screenshot("personalise")
    # The name field has the focus, empty for the seeded profile; Enter saves.
    app.type_text("Sam")
    # The step holds until it is answered: two seconds on, the shell has still not come.
    time.sleep(max(0.0, 2 - (time.monotonic() - shown)))
    if shell_count(app):
        raise DriverError("the shell came before the personalise step was answered")
    app.keys("Return")
    app.wait_screen("shell", 60)
    app.wait_first_frame("shell")


def first_run(ctx):
    """Fresh HOME: the disclaimer; acknowledging shows the start-up splash, then onboarding (no
    playlist, demo off). The next start skips the disclaimer."""
    with Session("first_run", ctx.artefacts) as s:
        app = s.start(ctx.zelvoview)
        acknowledge_disclaimer(app)
        app.wait_screen("splash", 30)
        app.wait_screen("onboarding", 60)
        app.wait_first_frame("onboarding")
        app.screenshot("onboarding")
        app.stop()
        if s.read_prefs().get("seen_disclaimer_v1") is not True:
            raise DriverError(f"seen_disclaimer_v1 not stored: {s.read_prefs()}")

        again = s.start(ctx.zelvoview)
        again.wait_screen("splash", 60)
        again.wait_screen("onboarding", 60)
        if any("SCREEN disclaimer" in line for line in again.log_lines()):
            raise DriverError("the disclaimer came back after it was acknowledged")
        again.stop()


ICON_FONT_LINE = (r'zv\.fonts: loaded font family "Material Icons" from '
                  r'/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular\.ttf')


def lit_blobs(frame, left, right, top, bottom, gap=5):
    """Stretches of columns between `left` and `right` holding light grey or white pixels (the
    bar's ink), split where `gap` columns hold none: [(first x, last x, lit pixels)]."""
    counts = []
    for x in range(left, right):
        n = 0
        for y in range(top, bottom):
            r, g, b = frame.pixel(x, y)
            if min(r, g, b) > 90 and max(r, g, b) - min(r, g, b) < 60:
                n += 1
        counts.append(n)
    blobs, start, empty = [], None, 0
    for i, n in enumerate(counts + [0] * gap):
        if n:
            if start is None:
                start, total = i, 0
            total += n
            empty = 0
        elif start is not None:
            empty += 1
            if empty == gap:
                blobs.append((left + start, left + i - gap, total))
                start = None
    return blobs


def check_top_bar_icons(app, frame):
    """The icon font was loaded from its package, and each tab that is not selected shows an
    icon before its label: a glyph some 16 px wide, not the 3 px dot (or the thin frame) that
    stands in without the font."""
    if not app.logged(ICON_FONT_LINE):
        raise DriverError(f"no /{ICON_FONT_LINE}/ in {app.log_path}: the icon font was not loaded")
    app.keep(frame.crop(0, 0, frame.width, 64), "shell-top-bar")
    # The selected Home tab's pill with its glow ends at the first pixel of the bar's own colour
    # right of it, along the bar's middle row; the clock lies far right.
    background = frame.pixel(frame.width // 2, 2)
    x, middle = int(pill_centre(coloured_pixels(frame, 0, 58))), 30
    while x < frame.width // 2 and max(abs(a - b) for a, b in zip(frame.pixel(x, middle), background)) > 3:
        x += 1
    blobs = lit_blobs(frame, x, frame.width * 2 // 3, 12, 50)
    # Icon and label are 8 px apart, tabs some 30 px.
    tabs = []
    for blob in blobs:
        if tabs and blob[0] - tabs[-1][-1][1] < 20:
            tabs[-1].append(blob)
        else:
            tabs.append([blob])
    print("top bar tabs after Home (first x, last x, lit pixels):", tabs)
    # A label's thin letters may split into several stretches.
    if len(tabs) != 5 or any(len(t) < 2 for t in tabs):
        raise DriverError(f"the five other tabs do not each show an icon and a label: {tabs}")
    for tab in tabs:
        first, last, lit = tab[0]
        if last - first + 1 < 12 or lit < 50:
            raise DriverError(f"the icon at x {first} is {last - first + 1} px wide with {lit} lit pixels: not a glyph")


def shell_keys(ctx):
    """Demo mode (entered from an expired line's "Explore ZelvoView"): the shell with its top
    bar, whose tabs show icons of the icon font (the bar is kept as its own picture); arrows and Enter choose a tab, Escape goes back to Home and then opens the exit dialog
    with "Stay" focused; Escape closes it and the program keeps running; "Close" quits."""
    with Session("shell_keys", ctx.artefacts) as s, Standins(ctx.standins, s.artefacts) as standins:
        s.seed_prefs({"seen_disclaimer_v1": True})
        app = s.start(ctx.zelvoview)
        app.wait_screen("onboarding", 60)
        fill_xtream_form(app, "Lapsed", standins["expired"], standins["user"], standins["password"])
        # Refused as expired over http, the line is tried over https too, where the stand-in
        # does not answer: the error shows once the last of its retries (8 s) has failed.
        wait_for_expired_error(app)
        app.screenshot("expired")
        # The focus is back on Connect; the free-content box with its button lies just above.
        app.keys("Up", "Return")
        app.wait_screen("shell", 60)
        app.wait_first_frame("shell")
        check_top_bar_icons(app, app.screenshot("shell"))

        # Five steps right from Home (or from nothing focused: the first only focuses the bar)
        # end on Radio or Hub, both of which open in demo mode.
        app.keys("Right", "Right", "Right", "Right", "Right", "Return", pause=0.4)
        app.screenshot("other-tab")
        app.keys("Escape")
        app.expect_no_screen("exitDialog", 2)
        app.screenshot("home-again")
        app.keys("Escape")
        app.wait_screen("exitDialog", 10)
        app.screenshot("exit-dialog")
        # Enter on the focused button: "Stay" keeps the program.
        app.keys("Return")
        time.sleep(1.5)
        if not app.alive():
            raise DriverError("Enter in the exit dialog closed the program: \"Stay\" was not focused")
        app.keys("Escape")
        app.wait_screen("exitDialog", 10)
        app.keys("Escape")
        time.sleep(1.5)
        if not app.alive():
            raise DriverError("Escape in the exit dialog closed the program")
        app.screenshot("dialog-closed")
        # Closed, so Back on Home opens it once more; "Close" ends the program cleanly.
        app.keys("Escape")
        app.wait_screen("exitDialog", 10)
        app.keys("Right", "Return")
        status = app.wait_exit(30)
        if status != 0:
            raise DriverError(f"\"Close\" ended the program with status {status}")


def locked_database(ctx):
    """Another process holds the database file: the error screen with the "already open" text;
    once the lock is gone, Retry leads on to onboarding."""
    with Session("locked_database", ctx.artefacts) as s:
        s.seed_prefs({"seen_disclaimer_v1": True})
        # A first run makes the real database file.
        first = s.start(ctx.zelvoview)
        first.wait_screen("onboarding", 60)
        first.stop()

        holder = sqlite3.connect(s.db_path, isolation_level=None)
        holder.execute("PRAGMA locking_mode = EXCLUSIVE")
        holder.execute("BEGIN EXCLUSIVE")
        app = s.start(ctx.zelvoview)
        # The program waits out its busy time-out (8 s) before it gives up.
        detail = app.wait_screen("error", 60)
        app.wait_first_frame("error")
        app.screenshot("error")
        if not detail.startswith(ALREADY_OPEN):
            raise DriverError(f"the error screen says {detail!r}, not the \"already open\" text")
        holder.execute("ROLLBACK")
        holder.close()

        # Retry has the focus.
        app.keys("Return")
        app.wait_screen("splash", 30)
        app.wait_screen("onboarding", 60)
        app.screenshot("after-retry")
        app.stop()


def coloured_pixels(frame, top, bottom):
    """The x of every strongly coloured pixel between two rows. In the top bar these are the
    logo's second word and the Home tab's pill, plus a few fringes of anti-aliased text; labels
    and icons are white or grey."""
    xs = []
    for y in range(top, bottom):
        row = frame.rgb[y * frame.width * 3:(y + 1) * frame.width * 3]
        for x in range(frame.width):
            r, g, b = row[3 * x], row[3 * x + 1], row[3 * x + 2]
            if max(r, g, b) - min(r, g, b) > 60:
                xs.append(x)
    return xs


def pill_centre(xs, width=100):
    """The centre of the densest stretch of `width` columns: the selected tab's pill."""
    buckets = {}
    for x in xs:
        buckets[x // width] = buckets.get(x // width, 0) + 1
    densest = max(buckets, key=buckets.get)
    near = [x for x in xs if abs(x - (densest + 0.5) * width) <= width]
    return sum(near) / len(near)


def white_rows(frame, top, bottom):
    """{y: [x, ...]} of the white pixels (titles, names, the focus ring) between two rows."""
    out = {}
    for y in range(top, bottom):
        row = frame.rgb[y * frame.width * 3:(y + 1) * frame.width * 3]
        xs = [x for x in range(frame.width) if min(row[3 * x], row[3 * x + 1], row[3 * x + 2]) > 225]
        if xs:
            out[y] = xs
    return out


def expect_texts_at_the_right(frame, what, top=70):
    """A mirrored page's titles and names start its rows at the right: below the title bar the
    white pixels, but for the focus ring's long edges, lie in the right half, and there are
    enough of them for texts that kept their width."""
    left = right = 0
    for xs in white_rows(frame, top, frame.height - 10).values():
        if len(xs) > frame.width * 0.4:
            continue
        for x in xs:
            if x < frame.width / 2:
                left += 1
            else:
                right += 1
    print(f"{what}: {right} white pixels in the right half, {left} in the left")
    if right < 800 or right < 5 * left:
        raise DriverError(f"{what}: {right} white pixels at the right and {left} at the left: the texts are not mirrored")


def arabic_mirrored(ctx):
    """Language "ar": the whole root is mirrored, so the top bar starts at the right and the
    selected Home tab, the first tab, lies in the right half (in English at x 150 to 250). Left
    walks the bar from Home to Movies, whose grid starts at the right: Left from the first tile
    reaches the second, Right comes back. Started again, on the Live tab the rail lies at the
    right: Left from a category reaches the channel column, Right goes back to the rail and Left
    returns to the same row; Right from the preview's programmes, at the left, comes back to it.
    A third start opens Settings at the bar's left end: the settings root, the theme picker and
    the language page show their titles and names at the right, and the language page opens on
    Arabic, scrolled to its highlighted row, which has the focus."""
    with Session("arabic_mirrored", ctx.artefacts) as s, Standins(ctx.standins, s.artefacts) as standins:
        s.seed_prefs({"seen_disclaimer_v1": True, "app_locale": "ar"})
        app = s.start(ctx.zelvoview)
        app.wait_screen("onboarding", 60)
        reach_shell_with_line(app, standins, shots=False)
        time.sleep(1.5)
        frame = app.screenshot("shell-ar")
        # Rows of the bar above its divider.
        xs = coloured_pixels(frame, 0, 58)
        print(f"top bar: {len(xs)} coloured pixels, the densest around x {pill_centre(xs) if xs else None}")
        # The Home tab's pill alone covers some 4,000 pixels (tinted when selected, filled when
        # focused); the logo's coloured word about 1,000.
        if len(xs) < 2500:
            raise DriverError(f"only {len(xs)} coloured pixels in the top bar: the selected Home tab is not shown")
        if pill_centre(xs) < frame.width / 2:
            raise DriverError(f"the Home tab lies at x {pill_centre(xs):.0f}, in the left half: not mirrored")

        # Each arrow goes the way it points: the first Left focuses Home at the bar's right
        # end, two more walk left along the tabs to Movies.
        app.keys("Left", "Left", "Left", pause=0.3)
        app.keys("Return")
        app.wait_screen("movies", 15)
        app.wait_screen("catalogTiles", 30)
        # Down: the section chip, the sort button, the playlist picker, the search box, then
        # the first tile, at the grid's right; Left goes to its left-hand neighbour, the
        # second, and Right comes back.
        app.keys("Down", "Down", "Down", "Down", "Down", pause=0.4)
        first = app.wait_screen("catalogFocus", 10)
        app.keys("Left", pause=0.5)
        second = app.wait_screen("catalogFocus", 10)
        app.keys("Right", pause=0.5)
        back = app.wait_screen("catalogFocus", 10)
        if second == first or back != first:
            raise DriverError(f"Left and Right in the mirrored grid gave {first!r}, {second!r}, {back!r}")
        app.screenshot("movies-ar")
        app.stop()

        # A fresh start, so that the bar's focus is known: Left twice walks from Home to Live.
        app = s.start(ctx.zelvoview)
        app.wait_screen("shell", 60)
        time.sleep(1.5)
        app.keys("Left", "Left", "Return", pause=0.4)
        app.wait_screen("live", 30)
        wait_for_rail(app)
        # As in live_tab: the switcher, the rail's search field, then eight rows to the second
        # category, which Enter selects; Left, towards the column, lands on its first row.
        app.keys("Down", "Down", pause=0.3)
        app.keys(*(["Down"] * 8), "Return", pause=0.3)
        time.sleep(1.5)
        app.keys("Left", pause=0.5)
        row = app.wait_screen("liveFocus", 10)
        app.screenshot("live-ar")
        # Right goes back to the rail's selected category, and Left to the same row again.
        app.keys("Right", pause=0.5)
        category = app.wait_screen("liveRailFocus", 10)
        app.keys("Left", pause=0.5)
        again = app.wait_screen("liveFocus", 10)
        if again != row:
            raise DriverError(f"Right to the rail ({category!r}) and Left back gave the rows {row!r} and {again!r}")
        # Left again: the preview's full-screen button; Down twice, its guide pill and the
        # programmes to come, from which Right returns to the row.
        app.keys("Left", "Down", "Down", pause=0.5)
        app.keys("Right", pause=0.5)
        back = app.wait_screen("liveFocus", 10)
        if back != row:
            raise DriverError(f"Right from the programmes gave the row {back!r}, not {row!r}")
        app.stop()

        # Settings: the first Left focuses Home, eight more reach the settings button.
        app = s.start(ctx.zelvoview)
        app.wait_screen("shell", 60)
        time.sleep(1.5)
        app.keys(*["Left"] * 9, pause=BAR_PAUSE)
        app.keys("Return")
        app.wait_screen("settings", 15)
        time.sleep(0.8)
        expect_texts_at_the_right(app.screenshot("settings-ar"), "the settings root")
        # Theme is the sixth row.
        app.keys(*["Down"] * 5, pause=0.3)
        app.keys("Return")
        app.wait_screen("themeSection", 10)
        time.sleep(1.0)
        expect_texts_at_the_right(app.screenshot("theme-ar"), "the theme picker")
        # Back on Theme, Appearance is two rows down and Language the seventh row of its page.
        app.keys("Escape", pause=1.0)
        app.keys("Down", "Down", "Return", pause=0.5)
        app.wait_screen("settingsAppearanceGroup", 10)
        app.keys(*["Down"] * 6, pause=0.3)
        app.keys("Return")
        app.wait_screen("languageScreen", 10)
        time.sleep(1.0)
        frame = app.screenshot("language-ar")
        expect_texts_at_the_right(frame, "the language page")
        # Arabic, the fifteenth row, lies below the first screenful: its check, at the row's end
        # on the left, is on screen only if the page scrolled to it, and the focus ring's long
        # edges frame it.
        accent = [y for y in range(70, frame.height - 10)
                  if len([x for x in coloured_pixels(frame, y, y + 1) if x < frame.width * 0.1]) >= 8]
        ring = [y for y, xs in white_rows(frame, 70, frame.height - 10).items() if len(xs) > frame.width * 0.4]
        print(f"language page: accent rows {accent[:1]}..{accent[-1:]}, ring rows {ring[:1]}..{ring[-1:]}")
        if not accent:
            raise DriverError("the current language's row is not on screen")
        if not ring or not (min(ring) <= accent[len(accent) // 2] <= max(ring)):
            raise DriverError(f"the focus ring (rows {ring[:1]}..{ring[-1:]}) is not on the current row {accent[:1]}..{accent[-1:]}")
        app.stop()


def add_playlist(ctx):
    """Fresh HOME: disclaimer, then the add-playlist form; the line typed with keys becomes the
    active playlist, the personalise step follows, then the shell; the next start goes
    straight to the shell with the line's login read back from the keychain."""
    with Session("add_playlist", ctx.artefacts) as s, Standins(ctx.standins, s.artefacts) as standins:
        app = s.start(ctx.zelvoview)
        acknowledge_disclaimer(app)
        app.wait_screen("onboarding", 60)
        reach_shell_with_line(app, standins)
        app.screenshot("shell")
        app.stop()

        with sqlite3.connect(s.db_path) as db:
            rows = db.execute("SELECT name, is_active FROM playlists").fetchall()
            names = db.execute("SELECT name FROM profiles WHERE id = 'default'").fetchall()
        if rows != [("E2E panel", 1)]:
            raise DriverError(f"stored playlists: {rows}")
        if names != [("Sam",)]:
            raise DriverError(f"the personalise step did not save the name: {names}")

        again = s.start(ctx.zelvoview)
        again.wait_screen("shell", 60)
        for line in again.log_lines():
            if "SCREEN onboarding" in line or "SCREEN disclaimer" in line:
                raise DriverError(f"the second start did not go straight to the shell: {line}")
        again.screenshot("shell-restarted")
        again.stop()


def stream_figures(standins):
    with urllib.request.urlopen(standins["control"] + "streams", timeout=10) as reply:
        return json.load(reply)


def stream_log(standins):
    """The stand-in panel's log of live streams: {stream id: {"requests": n, "maxActive": n}}."""
    return {k: v for k, v in stream_figures(standins).items() if isinstance(v, dict)}


def most_streams_open(standins):
    """The most live streams the stand-in panel had open at once."""
    return stream_figures(standins).get("mostOpenAtOnce", 0)


def red_over_blue(frame, left, right, top, bottom, step=4):
    """Where the pattern stream's picture shows between the bounds: the mean rows of its red
    and of its blue pixels and how many of each were sampled."""
    reds, blues = [], []
    for y in range(top, bottom, step):
        for x in range(left, right, step):
            r, g, b = frame.pixel(x, y)
            if r > 170 and g < 70 and b < 70:
                reds.append(y)
            elif b > 170 and r < 70 and g < 70:
                blues.append(y)
    mean = lambda ys: sum(ys) / len(ys) if ys else None  # noqa: E731
    return {"red": len(reds), "blue": len(blues), "red_y": mean(reds), "blue_y": mean(blues)}


def expect_picture(app, frame, label, whole=False):
    """The preview pane (the right half), or the whole screen, shows the pattern: red above
    blue, both plainly."""
    w, h = frame.width, frame.height
    seen = red_over_blue(frame, 0 if whole else w // 2, w, 0, h)
    least = 8000 if whole else 800
    if seen["red"] < least or seen["blue"] < least or seen["red_y"] >= seen["blue_y"]:
        raise DriverError(f"{label}: no red-over-blue picture {'on the screen' if whole else 'in the preview pane'}: {seen}")
    return seen


def wait_for_requests(standins, stream_id, count, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        log = stream_log(standins)
        if log.get(stream_id, {}).get("requests", 0) >= count:
            return log
        time.sleep(0.1)
    raise DriverError(f"stream {stream_id} was not asked for {count} time(s): {stream_log(standins)}")


def wait_for_any_request(standins, stream_ids, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        log = stream_log(standins)
        if log:
            if not set(log) <= set(stream_ids) or len(log) != 1:
                raise DriverError(f"expected one stream of {stream_ids}: {log}")
            return log
        time.sleep(0.1)
    raise DriverError(f"none of the streams {stream_ids} was asked for")


def wait_for_picture(app, label, timeout=20, whole=False):
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        frame = app.grab()
        try:
            seen = expect_picture(app, frame, label, whole)
            app.keep(frame, label)
            return seen
        except DriverError as e:
            last = e
            time.sleep(0.2)
    app.screenshot(label + "-failed")
    raise last


LIVE_RAIL = r"live rail categories: (\S+)$"


def wait_for_rail(app):
    """The Live tab's rail lists its categories (a line that may come before the tab's own)."""
    wait_for("the rail's categories", lambda: app.last_log(LIVE_RAIL) is not None, 30)


# The stand-in panel's second category holds the channels 1, 4, 7 and 10 of twelve (stream
# ids 1000 + index).
SECOND_CATEGORY = ("1001", "1004", "1007", "1010")


def preview_second_category(app, standins, shots):
    """From the onboarding form to the Live tab, whose second category is picked and whose first
    row is previewed; no stream is asked for before that. Returns the previewed stream's id."""
    reach_shell_with_line(app, standins, shots=False)
    # The first Right only focuses the bar (on Home); the next one moves to Live.
    app.keys("Right", "Right", "Return", pause=0.4)
    return preview_second_category_from_live(app, standins, shots)


def preview_second_category_from_live(app, standins, shots):
    """From the bar's Live tab, just chosen: as preview_second_category."""
    app.wait_screen("live", 30)
    app.wait_first_frame("live")
    wait_for_rail(app)
    if shots:
        app.screenshot("live")
    if stream_log(standins):
        raise DriverError(f"a stream was opened before any channel was chosen: {stream_log(standins)}")

    # Down from the bar's Live tab: the playlist switcher, then the rail's search field;
    # eight more pass the guide, recents, favourites, catch-up, All, show/hide and the
    # first category to the second one, which Enter selects.
    app.keys("Down", "Down", pause=0.3)
    app.keys(*(["Down"] * 8), "Return", pause=0.3)
    time.sleep(1.5)
    if shots:
        app.screenshot("second-category")
    if stream_log(standins):
        raise DriverError(f"choosing a category opened a stream: {stream_log(standins)}")
    # Right into the column, on its first row; Enter previews that channel.
    app.keys("Right", pause=0.5)
    if shots:
        app.screenshot("row-focused")
    app.keys("Return")
    log = wait_for_any_request(standins, SECOND_CATEGORY)
    wait_for_picture(app, "preview")
    return next(iter(log))


def live_tab(ctx):
    """Fresh HOME: the line is added through the form; keys reach the Live tab, whose rail,
    channel column and preview pane show; the second category is picked; Enter on a channel
    previews it (red above blue in the preview) after one request for that stream; Enter again
    opens the full-screen player on it without a second connection at once; Escape comes back
    with the channel highlighted and previewing again. Back on Home, that channel is the hero's
    live slide."""
    with Session("live_tab", ctx.artefacts) as s, Standins(ctx.standins, s.artefacts) as standins:
        app = s.start(ctx.zelvoview, env={"QT_LOGGING_RULES": "zv.ui.info=true;zv.fonts.info=true;zv.home.hero.info=true"})
        acknowledge_disclaimer(app)
        app.wait_screen("onboarding", 60)
        chosen = preview_second_category(app, standins, shots=True)
        log = stream_log(standins)
        if list(log) != [chosen] or log[chosen]["requests"] != 1:
            raise DriverError(f"the preview asked for more than its one stream: {log}")

        app.keys("Return")
        app.wait_screen("player", 30)
        app.wait_first_frame("player")
        log = wait_for_requests(standins, chosen, 2, timeout=20)
        wait_for_picture(app, "player", whole=True)
        time.sleep(2)
        log = stream_log(standins)
        if log[chosen]["maxActive"] != 1:
            raise DriverError(f"two connections to stream {chosen} at once: {log}")

        app.keys("Escape")
        log = wait_for_requests(standins, chosen, 3, timeout=30)
        wait_for_picture(app, "back-previewing")
        log = stream_log(standins)
        if log[chosen]["maxActive"] != 1 or set(log) != {chosen}:
            raise DriverError(f"coming back opened more than the one preview: {log}")

        # Back to Home: the channel just watched is the hero's live slide, right after the
        # free hub's; Right pages to it.
        for _ in range(4):
            app.keys("Escape", pause=0.8)
            if app.logged(r"FOCUS tab0$"):
                break
        app.wait_log(r"HEROMIX total=\d+ live=1 ", 20)
        for _ in range(3):
            app.keys("Down", pause=0.5)
            if home_focus(app) == "hero":
                break
        else:
            raise DriverError("Down never reached the hero")
        app.keys("Right", pause=1.5)
        app.screenshot("home-live-slide")
        app.stop()


def colour_share(frame, left, right, top, bottom, colour, step=4):
    """The share of sampled pixels between the bounds that are plainly `colour` ("red",
    "blue" or "green")."""
    tests = {
        "red": lambda r, g, b: r > 170 and g < 70 and b < 70,
        "blue": lambda r, g, b: b > 170 and r < 70 and g < 70,
        "green": lambda r, g, b: g > 170 and r < 70 and b < 70,
    }
    test, hits, total = tests[colour], 0, 0
    for y in range(top, bottom, step):
        for x in range(left, right, step):
            total += 1
            hits += 1 if test(*frame.pixel(x, y)) else 0
    return hits / total if total else 0.0


def wait_for_frame(app, label, check, timeout=20):
    """Grabs the screen until `check(frame)` holds; keeps that frame as the step's shot."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        frame = app.grab()
        if check(frame):
            return app.keep(frame, label)
        time.sleep(0.1)
    app.screenshot(label + "-failed")
    raise DriverError(f"{label}: the screen never showed what was expected")


def player_screen(ctx):
    """The full-screen player from the Live tab: the picture alone at first; Arrow Down shows
    the volume badge, which goes again; Arrow Right shows the bars, which leave after 7 s idle;
    Page Up zaps to the next channel of the list (another colour, its own stream); two Backs
    leave the player."""
    with Session("player_screen", ctx.artefacts) as s, Standins(ctx.standins, s.artefacts) as standins:
        app = s.start(ctx.zelvoview)
        acknowledge_disclaimer(app)
        app.wait_screen("onboarding", 60)
        first = preview_second_category(app, standins, shots=False)
        app.keys("Return")
        app.wait_screen("player", 30)
        app.wait_first_frame("player")
        w, h = s.width, s.height
        # The 4:3 picture stands between dark sides; the bars would darken its top and bottom.
        top = lambda f: colour_share(f, w // 5, 4 * w // 5, 0, h // 8, "red")  # noqa: E731
        bottom = lambda f: colour_share(f, w // 5, 4 * w // 5, h - h // 8, h, "blue")  # noqa: E731
        # 1. The picture alone, with no bars over it.
        wait_for_frame(app, "1-full-picture", lambda f: top(f) > 0.97 and bottom(f) > 0.97)

        # 2. The volume badge: a dark pill a fifth of the way down, gone again 3 s later.
        badge = lambda f: colour_share(f, w // 2 - 60, w // 2 + 60, h // 5 - 8, h // 5 + 8, "red")  # noqa: E731
        app.keys("Down", pause=0.1)
        wait_for_frame(app, "2-volume-badge", lambda f: badge(f) < 0.5, timeout=3)
        time.sleep(3)
        wait_for_frame(app, "2-badge-gone", lambda f: badge(f) > 0.97, timeout=2)

        # 3. The bars come with a key and leave after 7 s without one.
        app.keys("Right", pause=0.1)
        wait_for_frame(app, "3-bars", lambda f: top(f) < 0.5 and bottom(f) < 0.5, timeout=3)
        time.sleep(7)
        wait_for_frame(app, "3-bars-gone", lambda f: top(f) > 0.97 and bottom(f) > 0.97, timeout=2)

        # 4. Page Up: the next channel of the list, in its own colour, from its own stream.
        second = SECOND_CATEGORY[SECOND_CATEGORY.index(first) + 1]
        app.keys("Prior", pause=0.1)
        log = wait_for_requests(standins, second, 1, timeout=20)
        wait_for_frame(app, "4-next-channel",
                       lambda f: colour_share(f, w // 4, 3 * w // 4, h // 3, 2 * h // 3, "green") > 0.9)

        # 5. Back hides the bars the zap showed, the second Back leaves: the Live tab again,
        # previewing the channel zapped to in its right-hand pane.
        app.keys("Escape", "Escape", pause=0.8)
        wait_for_frame(app, "5-live-tab",
                       lambda f: colour_share(f, 0, w // 4, 0, h, "green") < 0.05
                       and colour_share(f, w // 2, w, 0, h, "green") > 0.05, timeout=30)
        app.stop()


def diag_autoplay(ctx):
    """The diagnostics autoplay: with onboarding showing it opens nothing and does not quit;
    with a playlist added it plays the URL from the environment for 20 s under a synthetic UI
    load, prints the PBDIAG account on standard output (nothing else goes there) and quits."""
    with Session("diag_autoplay", ctx.artefacts) as s, Standins(ctx.standins, s.artefacts) as standins:
        diag = {"ZELVOVIEW_DIAG_PLAY_URL": standins["diag"], "ZELVOVIEW_DIAG_PLAY_SECONDS": "20",
                "ZELVOVIEW_DIAG_PLAY_DELAY": "0", "ZELVOVIEW_DIAG_MAIN_LOAD": "300:1000"}
        onboarding = s.start(ctx.zelvoview, env=diag, stdout=True, label="onboarding")
        acknowledge_disclaimer(onboarding)
        onboarding.wait_screen("onboarding", 60)
        onboarding.wait_first_frame("onboarding")
        time.sleep(6)
        if not onboarding.alive():
            raise DriverError("the autoplay quit the program while onboarding showed")
        if any("PBDIAG autoplay" in line for line in onboarding.stdout_lines()):
            raise DriverError("the autoplay opened its stream while onboarding showed")
        onboarding.stop()

        setup = s.start(ctx.zelvoview, label="setup")
        setup.wait_screen("onboarding", 60)
        reach_shell_with_line(setup, standins, shots=False)
        setup.stop()

        mpv_log = os.path.join(s.artefacts, "mpv.log")
        app = s.start(ctx.zelvoview, env=dict(diag, ZELVOVIEW_DIAG_MPV_LOG=mpv_log), stdout=True, label="autoplay")
        app.wait_screen("player", 40)
        deadline = time.monotonic() + 40
        while not any(" first-frame" in line for line in app.stdout_lines()):
            if time.monotonic() > deadline or not app.alive():
                raise DriverError("the autoplay's stream showed no picture")
            time.sleep(0.2)
        time.sleep(1)
        app.screenshot("playing")
        status = app.wait_exit(60 - (time.monotonic() - app.started))
        if status != 0:
            raise DriverError(f"the autoplay run ended with status {status}")

        if not os.path.exists(mpv_log) or os.stat(mpv_log).st_mode & 0o077:
            raise DriverError("the libmpv log is missing or readable by others")
        out = app.stdout_lines()
        strays = [line for line in out if not line.startswith("PBDIAG")]
        if strays:
            raise DriverError(f"standard output holds other lines than PBDIAG ones: {strays[:3]}")

        def expect(what, lines, count=None, least=1):
            n = len(lines)
            if (count is not None and n != count) or n < least:
                raise DriverError(f"{what}: {n} line(s)\n" + "\n".join(out[:40]))

        expect("the mode line", [x for x in out if x == "PBDIAG on (autoplay; stdout only; mpv log v; main load 300:1000)"], 1)
        expect("the h line", [x for x in out if " h app=" in x and "mode=autoplay report=no mpvlog=v load=300:1000" in x], 1)
        host = standins["diag"].split("/")[2]
        expect("the opening line", [x for x in out if x == f"PBDIAG autoplay: opening host={host} container=ts for 20s"], 1)
        expect("the o line", [x for x in out if " o rdsrc=" in x and " mpv=mpv_0.35.1 " in x], 1)
        seconds = [x for x in out if " s t=" in x]
        expect("s lines read on the sampling thread", [x for x in seconds if re.search(r" rd=[0-9.]+h ", x)], least=15)
        expect("a stalled second", [x for x in seconds
                                    if re.search(r"=> (STOP|VHOLD|PAUSED)|\+STARVE|\+IDLE", x)], least=1)
        expect("a second with UI-thread lag", [x for x in seconds if "+MAIN" in x], least=1)
        expect("the total line", [x for x in out if " total played=" in x], 1)
        expect("the quit line", [x for x in out if x == "PBDIAG autoplay: 20s up — quitting"], 1)


def wait_for(what, check, timeout=15):
    """Polls `check` until it answers something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        got = check()
        if got:
            return got
        if time.monotonic() > deadline:
            raise DriverError(f"{what} did not happen within {timeout} s")
        time.sleep(0.1)


def db_rows(session, sql, args=()):
    with sqlite3.connect(f"file:{session.db_path}?mode=ro", uri=True, timeout=5) as db:
        return db.execute(sql, args).fetchall()


def open_live_tab(app, standins):
    """A fresh start through the disclaimer and the form to the Live tab, settled."""
    acknowledge_disclaimer(app)
    app.wait_screen("onboarding", 60)
    reach_shell_with_line(app, standins, shots=False)
    app.keys("Right", "Right", "Return", pause=0.4)
    app.wait_screen("live", 30)
    app.wait_first_frame("live")
    wait_for_rail(app)


def live_actions(ctx):
    """The Live tab's sheets and dialogs by keys: the context-menu key on a channel row opens its
    sheet; "Add to group" and "New group" make the group "Kids" holding the channel, which shows
    beneath "My Favourites" and lists the channel; "Hide channel" takes another row out of the
    column; the playlist picker's pencil opens the edit dialog, where green and Save turn the
    switcher's dot green."""
    with Session("live_actions", ctx.artefacts) as s, Standins(ctx.standins, s.artefacts) as standins:
        app = s.start(ctx.zelvoview)
        open_live_tab(app, standins)
        playlist_id = db_rows(s, "SELECT id FROM playlists")[0][0]
        switcher_green = colour_share(app.grab(), 0, s.width, 0, 160, "green")

        # The second category (as in live_tab), then its first row, Channel 1001.
        app.keys("Down", "Down", pause=0.3)
        app.keys(*(["Down"] * 8), "Return", pause=0.3)
        time.sleep(1.5)
        app.keys("Right", pause=0.5)
        app.keys("Menu")
        app.wait_screen("channelContextSheet", 10)
        time.sleep(0.5)
        app.screenshot("channel-sheet")
        # Add to favourites has the focus; Schedule recording, then Add to group follow.
        app.keys("Down", "Down", "Return", pause=0.4)
        app.wait_screen("addToGroupSheet", 10)
        time.sleep(0.5)
        app.screenshot("add-to-group")
        # No groups yet: New group has the focus.
        app.keys("Return")
        app.wait_screen("groupNamePrompt", 10)
        time.sleep(0.5)
        app.type_text("Kids")
        app.screenshot("group-name")
        app.keys("Down", "Right", "Return", pause=0.4)
        members = wait_for("the Kids group holding Channel 1001", lambda: db_rows(
            s, "SELECT m.content_id FROM media_group_members m JOIN media_groups g ON g.id = m.group_id "
               "WHERE g.name = 'Kids'"))
        if members != [("1001",)]:
            raise DriverError(f"the Kids group holds {members}")
        time.sleep(0.5)
        app.screenshot("kids-ticked")
        app.keys("Escape", pause=0.5)
        app.screenshot("back-on-the-row")

        # The rail: from the second category up five rows to My Favourites, which shows Kids
        # beneath it; Kids lists the channel, which Enter previews.
        app.keys("Left", pause=0.4)
        app.keys(*(["Up"] * 5), "Return", pause=0.3)
        time.sleep(1)
        app.screenshot("favourites-with-kids")
        app.keys("Down", "Return", pause=0.4)
        time.sleep(1)
        app.screenshot("kids-selected")
        if stream_log(standins):
            raise DriverError(f"a stream was opened before a channel was chosen: {stream_log(standins)}")
        app.keys("Right", "Return", pause=0.5)
        wait_for_any_request(standins, ("1001",))

        # Back to the second category; the sheet of its second row (1004) hides it.
        app.keys("Left", pause=0.4)
        app.keys(*(["Down"] * 5), "Return", pause=0.3)
        time.sleep(1)
        app.keys("Right", "Down", pause=0.4)
        app.keys("Menu")
        app.wait_screen("channelContextSheet", 10)
        time.sleep(0.5)
        app.keys(*(["Down"] * 5), pause=0.3)
        app.screenshot("hide-row")
        app.keys("Return", pause=0.5)
        key = "hidden_channels::" + playlist_id
        wait_for("1004 stored as hidden", lambda: "1004" in s.read_prefs().get(key, []))
        time.sleep(1)
        app.screenshot("hidden")
        # The focus stays in the column, on the row now at the hidden one's place: 1007.
        app.keys("Return", pause=0.5)
        wait_for_requests(standins, "1007", 1)
        if "1004" in stream_log(standins):
            raise DriverError(f"the hidden channel was opened: {stream_log(standins)}")

        # The switcher and, in its picker, the row's pencil, by the mouse this time.
        app.click(196, 99, pause=0.8)
        app.screenshot("picker")
        app.click(379, 157, pause=0.8)
        app.wait_screen("playlistEditDialog", 10)
        time.sleep(0.5)
        app.screenshot("edit-dialog")
        # The stand-in's playlist wears green, its derived colour: red, the first circle, shows
        # the change.
        dot = (15, 28, 93, 106)  # the switcher's dot
        picker_dot = (17, 30, 151, 164)  # the dot of the picker's row
        if colour_share(app.grab(), *dot, "red", step=1) > 0.05:
            raise DriverError("the switcher's dot is red before any colour was chosen")
        app.click(535, 487, pause=0.5)
        app.screenshot("edit-dialog-red")
        app.click(1045, 632, pause=1.0)  # Save
        wait_for("the colour stored", lambda: s.read_prefs().get("playlist_colour_" + playlist_id) == 0)
        frame = app.grab()
        app.keep(frame, "picker-red")
        if colour_share(frame, *picker_dot, "red", step=1) < 0.3:
            raise DriverError("the open picker's dot did not turn red at once")
        app.keys("Escape", pause=0.8)
        frame = app.grab()
        app.keep(frame, "switcher-red")
        if colour_share(frame, *dot, "red", step=1) < 0.3:
            raise DriverError("the switcher's dot did not turn red")
        app.stop()


def timeshift_log(standins):
    with urllib.request.urlopen(standins["control"] + "timeshift", timeout=5) as answer:
        return json.loads(answer.read())


def guide_screens(ctx):
    """The guide by keys: the rail's "EPG TV Guide" opens the full guide on All Channels; Right
    to the first channel's programmes, Down to a later one, Enter sets its reminder ("Reminder
    set", the bell, a reminders row); Page Up shows tomorrow's date. Then the rail's catch-up
    mode lists the archived channels; Enter on the first opens its finished programmes, and
    Enter on the newest plays it: the panel is asked for its timeshift address."""
    with Session("guide_screens", ctx.artefacts) as s, Standins(ctx.standins, s.artefacts) as standins:
        app = s.start(ctx.zelvoview)
        open_live_tab(app, standins)

        # Down from the bar's Live tab: the switcher, the rail's search field, then the guide.
        app.keys("Down", "Down", "Down", pause=0.3)
        app.screenshot("rail-guide")
        app.keys("Return")
        app.wait_screen("liveGuide", 15)
        time.sleep(2)
        app.screenshot("guide")
        app.keys("Right", pause=0.5)
        app.keys("Down", pause=0.5)
        app.screenshot("later-programme")
        app.keys("Return")
        app.wait_log(r"guide status: Reminder set", 10)
        rows = wait_for("a reminder row", lambda: db_rows(s, "SELECT id, channel_id FROM reminders"))
        if len(rows) != 1 or not rows[0][0].startswith("remp:"):
            raise DriverError(f"the reminders table holds {rows}")
        time.sleep(0.5)
        app.screenshot("reminder-set")
        app.keys("Prior")
        tomorrow = time.strftime("%A %-d %B", time.localtime(time.time() + 86400))
        app.wait_log(r"guide status: " + re.escape(tomorrow), 10)
        time.sleep(0.3)
        app.screenshot("tomorrow")

        # Back on the Live tab: three rows below the guide entry is catch-up.
        app.keys("Escape", pause=1.0)
        app.screenshot("back-on-live")
        app.keys("Down", "Down", "Down", "Return", pause=0.4)
        time.sleep(1.5)
        app.screenshot("catch-up-mode")
        app.keys("Right", pause=0.5)
        app.keys("Return")
        app.wait_screen("catchup", 15)
        time.sleep(1.5)
        app.screenshot("catch-up-list")
        if timeshift_log(standins):
            raise DriverError(f"a catch-up address was asked for before a programme was chosen: {timeshift_log(standins)}")
        app.keys("Return")
        paths = wait_for("the timeshift request", lambda: timeshift_log(standins), timeout=20)
        user, password = standins["user"], standins["password"]
        if not re.fullmatch(rf"/timeshift/{user}/{password}/30/\d{{4}}-\d\d-\d\d:\d\d-\d\d/\d+\.ts", paths[0]):
            raise DriverError(f"the catch-up address asked for: {paths}")
        app.wait_screen("player", 20)
        time.sleep(1)
        app.screenshot("catch-up-playing")
        app.stop()


def guide_log(standins):
    """The stream ids whose guide the stand-in panel was asked for, oldest first."""
    with urllib.request.urlopen(standins["control"] + "guide", timeout=10) as reply:
        return json.load(reply)


def move_guide_anchor(standins, ahead):
    """Makes the guides asked for from now on turn over `ahead` seconds from now."""
    request = urllib.request.Request(standins["control"] + f"guide/anchor?ahead={ahead}", method="POST")
    with urllib.request.urlopen(request, timeout=10) as reply:
        return json.load(reply)["anchor"]


# How far ahead of the guide's opening the reminder's programme begins: time enough to open the
# guide and set the reminder, even on a loaded machine.
REMINDER_AHEAD_S = 25
# The shell runs its due-reminder pass with its friends poll, once a minute; this run has it
# every few seconds instead, so that the pop-up does not wait up to a minute for its tick.
SHELL_POLL_S = 5
# The third channel of All Channels; nothing before the reminder asks for its guide.
REMINDED_CHANNEL = "1006"


def guide_in_player(ctx):
    """The guide inside the player, catch-up skipping and a reminder that pops up. A channel of
    the second category plays full screen; Left opens the guide over it and Enter on the next
    channel zaps there. Catch-up mode plays a finished programme, where five quick skips show the
    skipping layer and ask the panel for one new slice, which plays where the bar says. The
    rail's "EPG TV Guide" sets a reminder on a channel's next programme, which begins seconds
    later; the shell's next tick after that pops up "Starting now", and Watch plays the channel."""
    with Session("guide_in_player", ctx.artefacts) as s, Standins(ctx.standins, s.artefacts) as standins:
        app = s.start(ctx.zelvoview, env={"ZV_SHELL_POLL_SECONDS": str(SHELL_POLL_S)})
        acknowledge_disclaimer(app)
        app.wait_screen("onboarding", 60)
        first = preview_second_category(app, standins, shots=False)

        # 1. The player on the previewed channel; Left opens its guide on the channel's list.
        app.keys("Return")
        app.wait_screen("player", 30)
        app.wait_first_frame("player")
        wait_for_picture(app, "player", whole=True)
        app.keys("Left", pause=1.5)
        app.screenshot("guide-over-video")
        second = SECOND_CATEGORY[SECOND_CATEGORY.index(first) + 1]
        if second in stream_log(standins):
            raise DriverError(f"the next channel was opened before it was chosen: {stream_log(standins)}")
        app.keys("Down", pause=0.5)
        app.keys("Return")
        wait_for_requests(standins, second, 1, timeout=20)
        wait_for_frame(app, "zapped-from-guide",
                       lambda f: colour_share(f, s.width // 4, 3 * s.width // 4, s.height // 3, 2 * s.height // 3, "green") > 0.9)

        # 2. Catch-up: back on the Live tab (the guide's zap left the bars hidden: one Back
        # leaves the player), Left to the rail's category, up four rows to catch-up; the newest
        # finished programme of the first archived channel plays; five skips within half a
        # second make one new slice.
        app.keys("Escape", pause=0.8)
        w, h = s.width, s.height
        wait_for_frame(app, "back-on-live",
                       lambda f: colour_share(f, 0, w // 4, 0, h, "green") < 0.05
                       and colour_share(f, w // 2, w, 0, h, "green") > 0.05, timeout=30)
        app.keys("Left", pause=0.5)
        app.keys(*(["Up"] * 4), pause=0.3)
        app.keys("Return", pause=1.5)
        app.keys("Right", pause=0.5)
        app.keys("Return")
        app.wait_screen("catchup", 15)
        time.sleep(1.5)
        app.keys("Return")
        wait_for("the first slice", lambda: timeshift_log(standins), timeout=20)
        app.wait_screen("player", 20)
        app.wait_first_frame("player")
        time.sleep(3)
        before = len(timeshift_log(standins))
        app.keys(*(["Right"] * 5), pause=0.08)
        time.sleep(0.3)
        app.screenshot("catch-up-skipping")
        target = int(app.wait_log(r"CATCHUP: opening the slice at (\d+)s", 10).group(1))
        wait_for("the new slice", lambda: len(timeshift_log(standins)) > before, timeout=10)
        # The slice plays where the bar says: the picture is the moment its address names plus
        # how far the engine is into it, and the bar reads the same, at the skip's target.
        played = app.wait_log(r"CATCHUP: the slice from (-?\d+)s plays at (\d+)s into it, the bar at (\d+)s", 20)
        address, into, bar = (int(played.group(i)) for i in (1, 2, 3))
        if abs(address + into - bar) > 1 or not target <= bar <= target + 20 or not target - 60 < address <= target:
            raise DriverError(f"the slice for {target} s from {address} s plays at {into} s into it, the bar at {bar} s")
        time.sleep(2)
        # One slice for the five (the player may ask for its address more than once, and a slice
        # within the same minute has the same address).
        opened = [line for line in app.log_lines() if "CATCHUP: opening the slice" in line]
        if len(opened) != 1:
            raise DriverError(f"five skips opened {len(opened)} slices: {opened}")
        app.screenshot("catch-up-resliced")

        # 3. Back hides the bars, the second Back leaves the player, the third the programme
        # list; Left to the rail's catch-up entry, up three rows to "EPG TV Guide". The guide
        # opens on All Channels; its third channel's next programme, which the stand-in now
        # starts seconds ahead, gets the reminder.
        app.keys("Escape", "Escape", "Escape", pause=1.0)
        app.keys("Left", pause=0.5)
        app.keys(*(["Up"] * 3), pause=0.3)
        app.screenshot("rail-guide")
        if REMINDED_CHANNEL in guide_log(standins):
            raise DriverError(f"the guide of {REMINDED_CHANNEL} was asked for before its turn: {guide_log(standins)}")
        move_guide_anchor(standins, REMINDER_AHEAD_S)
        app.keys("Return")
        app.wait_screen("liveGuide", 15)
        time.sleep(2)
        app.screenshot("guide-on-recents")
        # It opens on the recently watched channels: Left to the categories, up two to All
        # Channels, Right to its first channel, down two to the third.
        app.keys("Left", pause=0.5)
        app.keys("Up", "Up", pause=0.5)
        app.screenshot("guide-all-channels")
        app.keys("Right", pause=0.5)
        app.keys("Down", "Down", pause=0.4)
        app.screenshot("guide-third-channel")
        app.keys("Right", pause=0.5)
        app.keys("Down", pause=0.5)
        app.screenshot("guide-next-programme")
        app.keys("Return")
        app.wait_log(r"guide status: Reminder set", 10)
        rows = wait_for("a reminder row", lambda: db_rows(s, "SELECT channel_id, start_time, title FROM reminders"))
        channel_id, start, title = rows[0]
        ahead = start - time.time()
        if len(rows) != 1 or channel_id != REMINDED_CHANNEL or not 0 < ahead < REMINDER_AHEAD_S:
            raise DriverError(f"the reminder is not on the programme to come: {rows}, {ahead:.0f} s ahead")
        app.screenshot("reminder-set")
        app.keys("Escape", pause=1.0)

        # 4. The reminder pops up at the first tick after its start; Watch plays its channel.
        requested = stream_log(standins).get(channel_id, {}).get("requests", 0)
        shown = app.wait_screen("reminderPopup", REMINDER_AHEAD_S + SHELL_POLL_S + 30)
        if shown != title:
            raise DriverError(f"the pop-up is titled {shown!r}, the reminder {title!r}")
        if time.time() < start:
            raise DriverError("the reminder popped up before its programme began")
        time.sleep(0.5)
        app.screenshot("reminder-popup")
        if db_rows(s, "SELECT id FROM reminders"):
            raise DriverError("the announced reminder is still stored")
        app.keys("Return")
        wait_for_requests(standins, channel_id, requested + 1, timeout=20)
        app.wait_screen("player", 20)
        time.sleep(1.5)
        app.screenshot("watching-the-reminded-channel")
        app.stop()


def search_tab(ctx):
    """The Search tab by keys, once the panel's index is built: the bar's search button opens it
    with the box focused; "channel" gives the tab chips the panel's counts (the channels named
    "Channel", no films or series); Down from the box reaches the All chip, where Backspace and
    letters go on into the box, so "channel 1" is searched; Down twice more reaches the first
    channel row and Enter plays that channel in the player from its own stream; Back returns
    to the answer. The screen, the focused chip and the answer are kept as screenshots."""
    with Session("search_tab", ctx.artefacts) as s, Standins(ctx.standins, s.artefacts) as standins:
        app = s.start(ctx.zelvoview)
        acknowledge_disclaimer(app)
        app.wait_screen("onboarding", 60)
        reach_shell_with_line(app, standins, shots=False)
        app.wait_log(r"SEARCHINDEX \S+ built in", 90)

        # The first Right only focuses the bar's Home; six more pass the tabs to the search button.
        app.keys(*["Right"] * 7, pause=BAR_PAUSE)
        app.keys("Return")
        app.wait_screen("search", 15)
        app.wait_first_frame("search")
        # Down from the bar lands in the header; the box is the pill's right-hand neighbour.
        app.keys("Down", pause=0.4)
        app.screenshot("idle")
        app.type_text("channel")
        # Ten of the stand-in's twelve channels are "Channel N HD"; the other two are Greek.
        m = app.wait_log(r"search tabs: (.*)", 15)
        counts = [int(n) for n in re.findall(r"(\d+)", m.group(1))]
        if counts != [10, 10, 0, 0]:
            raise DriverError(f"the chips read {m.group(1)!r}")
        time.sleep(0.8)
        app.screenshot("answer")
        if stream_log(standins):
            raise DriverError(f"searching opened a stream: {stream_log(standins)}")

        # The chips lie between the box and the results.
        app.keys("Down", pause=0.5)
        app.wait_log(r"SCREEN searchFocus: searchTabAll$", 5)
        app.screenshot("chip")
        # Typed on the chip, Backspace and letters reach the box: "channe", then "channel 1",
        # which only channels 1 and 11 match.
        app.keys("BackSpace", pause=0.4)
        app.wait_log(r"SCREEN searchFocus: searchBox$", 5)
        app.type_text("l 1")
        while True:
            m = app.wait_log(r"search tabs: (.*)", 15)
            counts = [int(n) for n in re.findall(r"(\d+)", m.group(1))]
            if counts != [10, 10, 0, 0]:
                break
        if counts != [2, 2, 0, 0]:
            raise DriverError(f"after typing on the chip the chips read {m.group(1)!r}")
        time.sleep(0.5)
        app.screenshot("typed-on-chip")

        app.keys("Down", pause=0.5)
        app.wait_log(r"SCREEN searchFocus: searchTabAll$", 5)
        app.keys("Down", pause=0.5)
        app.wait_log(r"SCREEN searchFocus: searchFirstResult$", 5)
        app.screenshot("first-row")
        app.keys("Return")
        app.wait_screen("player", 30)
        app.wait_first_frame("player")
        wait_for_any_request(standins, ["1001", "1011"])
        wait_for_picture(app, "playing", whole=True)
        # The player lies over the shell: Back finds the answer as it was, not a new screen.
        app.keys("Escape", pause=0.8)
        time.sleep(1)
        app.screenshot("back-on-answer")
        if len([x for x in app.log_lines() if x.endswith("SCREEN search")]) != 1:
            raise DriverError("coming back from the player built the search screen again")
        app.stop()


def movies_tab(ctx):
    """The Movies and Series tabs by keys, as a new user: the arrows and OK open Movies, whose
    grid shows tiles and, once counted, the panel's film total in the badge; Down twice and
    Right reach the category selector; OK opens the picker, where the second category gives its
    own tiles and count; OK on its second tile opens that page and Back returns to that tile,
    from whose first row Up climbs back to the section chip; the Series tab's My List shows its
    empty state. The grid and the open picker are kept as screenshots."""
    with Session("movies_tab", ctx.artefacts) as s, Standins(ctx.standins, s.artefacts) as standins:
        app = s.start(ctx.zelvoview)
        acknowledge_disclaimer(app)
        app.wait_screen("onboarding", 60)
        reach_shell_with_line(app, standins, shots=False)

        # The first Right focuses the bar's Home; two more reach Movies.
        app.keys("Right", "Right", "Right", pause=0.3)
        app.keys("Return")
        app.wait_screen("movies", 15)
        if app.wait_screen("catalogTiles", 30) != "Movies · All categories":
            raise DriverError("the Movies tab did not open on all categories")
        # The stand-in panel serves 40 films in four categories.
        app.wait_log(r"catalog badge: Movies · 40$", 30)
        time.sleep(1)
        app.screenshot("grid")

        # Down: the section chip below the tab, the sort button, then the playlist picker;
        # Right: the category selector.
        app.keys("Down", "Down", "Down", "Right", pause=0.4)
        app.keys("Return", pause=1.0)
        app.screenshot("picker")
        # From the picker's search field: All categories, the cinema list, then the categories.
        app.keys("Down", "Down", "Down", "Down", pause=0.3)
        app.keys("Return")
        chosen = app.wait_screen("catalogTiles", 30)
        if not chosen.startswith("Movies · ") or chosen == "Movies · All categories":
            raise DriverError(f"the second category gave {chosen!r}")
        app.wait_log(r"catalog badge: Movies · 10$", 30)
        time.sleep(0.8)
        app.screenshot("second-category")

        # Down: the search box, then the first tile; Right: the second, whose page OK opens.
        app.keys("Down", "Down", pause=0.5)
        app.wait_screen("catalogFocus", 10)
        app.keys("Right", pause=0.5)
        left = app.wait_screen("catalogFocus", 10)
        app.keys("Return")
        title = app.wait_screen("movieDetail", 15)
        time.sleep(0.8)
        app.screenshot("title-page")
        app.keys("Escape", pause=1.0)
        back_on = app.wait_screen("catalogFocus", 10)
        app.screenshot("back-on-tile")
        if back_on != left:
            raise DriverError(f"Back gave the focus to {back_on!r}, not to the tile left, {left!r}")
        # OK opens the same title again.
        app.keys("Return")
        again = app.wait_screen("movieDetail", 15)
        if again != title:
            raise DriverError(f"Back returned to another tile: {title!r}, then {again!r}")
        app.keys("Escape", pause=1.0)
        app.wait_screen("catalogFocus", 10)
        # Up from the first row: the search box, the playlist picker, the sort button, then
        # the selected section chip.
        for node in ("moviesCatSearch", "moviesPlaylistPill", "catalogSortStop", "moviesChip0"):
            app.keys("Up", pause=0.4)
            app.wait_log(rf"SCREEN vodFocus: {node}$", 5)

        # Back on a tab goes Home; as on a fresh shell, the first Right focuses the bar.
        app.keys("Escape", pause=1.0)
        app.keys("Right", "Right", "Right", "Right", pause=0.3)
        app.keys("Return")
        app.wait_screen("series", 15)
        app.wait_screen("catalogTiles", 30)
        # Down to the section chips (Categories), three Rights to My List.
        app.keys("Down", pause=0.4)
        app.keys("Right", "Right", "Right", pause=0.3)
        app.keys("Return")
        app.wait_log(r"SCREEN vodSectionEmpty: Nothing in your list yet$", 15)
        time.sleep(0.8)
        app.screenshot("series-my-list")
        app.stop()


def open_first_film(app):
    """From the shell: Movies through the top bar (the first Right focuses Home, two more reach
    Movies), then Down past the section chip, the sort button, the playlist picker and the search
    box to the first tile, and OK. Answers the film page's screen name."""
    app.keys("Right", "Right", "Right", pause=0.3)
    app.keys("Return")
    app.wait_screen("movies", 15)
    app.wait_screen("catalogTiles", 30)
    app.keys("Down", "Down", "Down", "Down", "Down", pause=0.5)
    app.keys("Return")
    return app.wait_screen("movieDetail", 15)


def detail_pages(ctx):
    """The film and series pages by keys, as a new user at 1920 x 1080: OK on a film of the
    Movies tab opens its page with its facts and Play focused; Right walks the action bar and
    stops at its end; OK on My List and on Favourite ticks each and a second OK takes it off,
    the focus staying on the action; a series page lists its seasons and episodes with Play
    focused, Down reaches the season picker, Right the order switch, Down the first episode and
    Up from it the picker again; OK plays the episode and Back returns to it. The pages are kept
    as screenshots."""
    with Session("detail_pages", ctx.artefacts, width=1920, height=1080) as s, \
            Standins(ctx.standins, s.artefacts) as standins:
        app = s.start(ctx.zelvoview)
        acknowledge_disclaimer(app)
        app.wait_screen("onboarding", 60)
        reach_shell_with_line(app, standins, shots=False)

        film = open_first_film(app)
        # The hero tells its facts as it is made, before the page itself.
        facts = (app.logged(r"SCREEN detailFacts: (.+)$") or app.wait_log(r"SCREEN detailFacts: (.+)$", 15)).group(1)
        if not facts.strip():
            raise DriverError(f"{film}: the page shows no facts")
        app.wait_log(r"SCREEN detailFocus: play$", 10)
        time.sleep(1)
        app.screenshot("film-page")
        # Right walks Favourite, My List, Add to group and Share, then stays on Share.
        for action in ("favourite", "myList", "group", "share"):
            app.keys("Right", pause=0.4)
            app.wait_log(rf"SCREEN detailFocus: {action}$", 5)
        app.keys("Right", "Right", pause=0.4)
        time.sleep(0.5)
        if app.last_log(r"SCREEN detailFocus: (\w+)$") != "share":
            raise DriverError("Right went past the end of the action bar")
        app.screenshot("film-bar-end")
        # Left to My List, then to Favourite: OK ticks the action on the button that stays
        # focused (its state changes in place), and a second OK takes the tick off instead of
        # playing the film.
        app.keys("Left", "Left", pause=0.4)
        app.wait_log(r"SCREEN detailFocus: myList$", 5)
        for action, kind in (("myList", "watchlist_movie"), ("favourite", "movie")):
            if action != "myList":
                app.keys("Left", pause=0.4)
                app.wait_log(rf"SCREEN detailFocus: {action}$", 5)
            for state in ("on", "off"):
                app.keys("Return")
                app.wait_log(rf"SCREEN detailAction: {action} {state}$", 10)
                stored = bool(db_rows(s, "SELECT 1 FROM favourites WHERE content_type = ?", (kind,)))
                if stored != (state == "on"):
                    raise DriverError(f"{action} {state}: the favourites table says {stored}")
                if app.last_log(r"SCREEN detailFocus: (\w+)$") != action:
                    raise DriverError(f"OK on {action} gave the focus to {app.last_log(r'SCREEN detailFocus: (.+)$')}")
                if state == "on":
                    app.screenshot(f"film-{action}-ticked")
        if app.logged(r"SCREEN player\b"):
            raise DriverError("an OK on the bar played the film")
        app.keys("Escape", pause=1.0)

        # Back on the tab goes Home; the first Right focuses the bar, four reach Series.
        app.keys("Escape", pause=1.0)
        app.keys("Right", "Right", "Right", "Right", pause=0.3)
        app.keys("Return")
        app.wait_screen("series", 15)
        app.wait_screen("catalogTiles", 30)
        app.keys("Down", "Down", "Down", "Down", "Down", pause=0.5)
        opened = app.mark()
        app.keys("Return")
        show = app.wait_screen("seriesDetail", 15)
        # The page's episode list may log before its title does.
        listed = app.wait_log(r"SCREEN seriesEpisodes: (.+)$", 30, since=opened).group(1)
        if not listed.startswith("Season 1") or "Episodes" not in listed:
            raise DriverError(f"{show}: no seasons or episodes listed: {listed!r}")
        app.wait_log(r"SCREEN detailFocus: play$", 10)
        time.sleep(1)
        app.screenshot("series-page")
        # Down from Play: the season picker; Right: the order switch at the row's other end;
        # Down: the first episode; Up from it: the picker again, with its frame; Down: back on
        # the first episode, which OK plays.
        for key, node in (("Down", "season"), ("Right", "sort"), ("Down", "episode S1 E1"), ("Up", "season")):
            app.keys(key, pause=0.5)
            app.wait_log(rf"SCREEN detailFocus: {node}$", 5)
        app.screenshot("series-season-picker")
        app.keys("Down", pause=0.5)
        app.wait_log(r"SCREEN detailFocus: episode S1 E1$", 5)
        app.keys("Return")
        app.wait_screen("player", 15)
        wait_for_picture(app, "episode-playing", timeout=30, whole=True)
        # Back leaves the player, and the page has the episode focused again.
        app.keys("Escape", pause=1.0)
        app.wait_log(r"SCREEN detailFocus: episode S1 E1$", 10)
        time.sleep(0.5)
        if app.last_log(r"SCREEN (\w+)(?::| first)") not in ("detailFocus",):
            raise DriverError("Back from the player did not return to the series page")
        app.screenshot("series-back")
        app.stop()


def wait_video_entry(standins, after, what, accept, timeout=30):
    """The index of the first entry of the video stand-in's log past `after` that `accept`s."""
    def found():
        log = standins.video_log()
        return next((i + 1 for i in range(after, len(log)) if accept(log[i])), None)
    return wait_for(what, found, timeout) - 1


def video_command(name, video_id=None):
    def accept(entry):
        if entry.get("kind") != "command" or entry.get("name") != name:
            return False
        if video_id is None:
            return True
        request = (entry.get("args") or [None])[0]
        return isinstance(request, dict) and request.get("videoId") == video_id
    return accept


def video_event(name, data):
    return lambda entry: entry.get("kind") == "event" and entry.get("name") == name and entry.get("data") == data


# The stand-in's player frame is this dark blue; the player page around it black.
FRAME_BLUE = (0x11, 0x22, 0x33)


def frame_blue_share(frame, left, right, top, bottom, step=8):
    hits = total = 0
    for y in range(top, bottom, step):
        for x in range(left, right, step):
            total += 1
            hits += all(abs(c - f) <= 12 for c, f in zip(frame.pixel(x, y), FRAME_BLUE))
    return hits / total if total else 0.0


def trailer_notice_shown(frame):
    """The notice: no player frame (the icon's edges may hold a few pixels of its blue), black
    around a grey icon and text at the centre."""
    w, h = frame.width, frame.height
    if frame_blue_share(frame, w // 5, 4 * w // 5, h // 5, 4 * h // 5) > 0.01:
        return False
    lit = sum(1 for y in range(h // 2 - 60, h // 2 + 60, 2) for x in range(w // 2 - 200, w // 2 + 200, 2)
              if min(frame.pixel(x, y)) > 90)
    return lit > 20


def open_trailer(app, film):
    """From a film's page with Play focused: Down to the Trailer under the bar, and OK."""
    app.wait_log(r"PLOTSEEN ", 15)
    app.keys("Down", pause=0.5)
    app.wait_log(r"SCREEN detailFocus: trailer$", 5)
    app.keys("Return")


def trailer(ctx):
    """A film's trailer plays inside the program, by keys, as a new user at 1920 x 1080, with
    the video service's hosts on the stand-in: on the first film's page Down reaches Trailer
    under the action bar and OK opens the player, which loads the film's trailer id and shows
    the playing frame; Space pauses; Back closes the dialog, the player is stopped and the
    focus is on Trailer again. The second film's trailer fails (error 101) and its dialog shows
    the notice, which Back closes. The third film has no trailer id and its page no Trailer."""
    with Session("trailer", ctx.artefacts, width=1920, height=1080) as s, \
            Standins(ctx.standins, s.artefacts) as standins:
        env = {
            "ZV_YOUTUBE_EMBED_ORIGIN": standins["videoOrigin"],
            "ZV_YOUTUBE_API_SCRIPT": standins["videoScript"],
            "ZV_YOUTUBE_THUMB_ORIGIN": standins["videoThumbs"],
            "QT_LOGGING_RULES": "zv.ui.info=true;zv.fonts.info=true;zv.detail.movie.info=true",
            # No GPU on the virtual display; Chromium's sandbox refuses to start as root.
            "QTWEBENGINE_CHROMIUM_FLAGS": os.environ.get("QTWEBENGINE_CHROMIUM_FLAGS",
                                                         "--disable-gpu --disable-dev-shm-usage"),
        }
        if os.getuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        app = s.start(ctx.zelvoview, env=env)
        acknowledge_disclaimer(app)
        app.wait_screen("onboarding", 60)
        reach_shell_with_line(app, standins, shots=False)

        film = open_first_film(app)
        if film != standins["trailerFilm"]:
            raise DriverError(f"the first tile opened {film!r}, not {standins['trailerFilm']!r}")
        app.wait_log(r"SCREEN detailFocus: play$", 10)
        open_trailer(app, film)
        loaded = wait_video_entry(standins, 0, "the trailer's load", video_command("loadVideoById", standins["trailerId"]))
        playing = wait_video_entry(standins, loaded, "the trailer playing", video_event("onStateChange", 1))
        w, h = s.width, s.height
        wait_for_frame(app, "trailer-playing", lambda f: frame_blue_share(f, w // 5, 4 * w // 5, h // 5, 4 * h // 5) > 0.5)
        if app.logged(r"SCREEN player\b"):
            raise DriverError("Trailer played the film")

        app.keys("space", pause=0.5)
        wait_video_entry(standins, playing, "the pause on Space", video_command("pauseVideo"))
        seen = len(standins.video_log())
        app.keys("Escape", pause=1.0)
        wait_video_entry(standins, seen, "the stop on Back", video_command("stopVideo"))
        app.wait_log(r"SCREEN detailFocus: trailer$", 10)
        wait_for_frame(app, "trailer-closed", lambda f: frame_blue_share(f, w // 5, 4 * w // 5, h // 5, 4 * h // 5) < 0.8)
        if app.last_log(r"SCREEN detailFocus: (.+)$") != "trailer":
            raise DriverError(f"after Back the focus is on {app.last_log(r'SCREEN detailFocus: (.+)$')!r}")

        # Back to the grid's first tile; Right: the second film, whose trailer fails.
        app.keys("Escape", pause=1.0)
        app.wait_screen("catalogFocus", 10)
        app.keys("Right", pause=0.5)
        app.wait_screen("catalogFocus", 10)
        app.keys("Return")
        second = app.wait_screen("movieDetail", 15)
        if second != standins["failingTrailerFilm"]:
            raise DriverError(f"the second tile opened {second!r}, not {standins['failingTrailerFilm']!r}")
        app.wait_log(r"SCREEN detailFocus: play$", 10)
        seen = len(standins.video_log())
        open_trailer(app, second)
        loaded = wait_video_entry(standins, seen, "the failing trailer's load",
                                  video_command("loadVideoById", standins["failingTrailerId"]))
        wait_video_entry(standins, loaded, "the trailer's error", video_event("onError", 101))
        wait_for_frame(app, "trailer-unavailable", trailer_notice_shown)
        app.keys("Escape", pause=1.0)
        app.wait_log(r"SCREEN detailFocus: trailer$", 10)
        wait_for_frame(app, "notice-closed", lambda f: not trailer_notice_shown(f))

        # The third film has no trailer id: Down from Play goes elsewhere.
        app.keys("Escape", pause=1.0)
        app.wait_screen("catalogFocus", 10)
        app.keys("Right", pause=0.5)
        app.wait_screen("catalogFocus", 10)
        app.keys("Return")
        third = app.wait_screen("movieDetail", 15)
        app.wait_log(r"SCREEN detailFocus: play$", 10)
        app.wait_log(r"PLOTSEEN ", 15)
        app.keys("Down", pause=0.5)
        time.sleep(0.5)
        if app.last_log(r"SCREEN detailFocus: (.+)$") == "trailer":
            raise DriverError(f"{third}: a film without a trailer id shows Trailer")
        app.screenshot("no-trailer")
        app.stop()


def home_screen(ctx):
    """Home as a new user sees it: with the stand-in line added through onboarding, the library
    splash lifts once the home's first feeds have come, so the shell's first frame already
    holds the hero and Recently Added; from the bar, Down steps row by row to Recently Added,
    whose films and series alternate: two steps Right reach its second film, OK opens that
    film's page and Back returns to that poster. Two steps Down reach the first film category
    belt, where Back from the third poster's page returns to that poster too. Home and the film
    page are kept as screenshots."""
    with Session("home_screen", ctx.artefacts, width=1920, height=1080) as s, \
            Standins(ctx.standins, s.artefacts) as standins:
        app = s.start(ctx.zelvoview)
        acknowledge_disclaimer(app)
        app.wait_screen("onboarding", 60)
        reach_shell_with_line(app, standins, shots=False)
        # Home is the shell's first tab; it may be made before or after the shell says so.
        if not app.logged(r"\bSCREEN home$"):
            app.wait_screen("home", 10)
        lines = app.log_lines()
        first_frame = next(i for i, line in enumerate(lines) if "SCREEN shell first frame" in line)
        for row in ("hero", "belt:movies"):
            shown = [i for i, line in enumerate(lines) if line.endswith(f"SCREEN homeRow: {row}")]
            if not shown or shown[0] > first_frame:
                raise DriverError(f"the shell's first frame came without the {row} row")
        time.sleep(1.5)
        app.screenshot("home")

        # The first arrow focuses the bar's Home; Down enters the hero, then each Down the next
        # row that shows something, until Recently Added.
        app.keys("Down", pause=0.4)
        app.wait_log(r"FOCUS tab0$", 5)
        for _ in range(8):
            app.keys("Down", pause=0.5)
            if app.last_log(r"SCREEN homeFocus: (\S+)$") == "belt:movies":
                break
        else:
            raise DriverError("Down never reached Recently Added")
        app.keys("Right", "Right", pause=0.5)
        app.keys("Return")
        film = app.wait_screen("movieDetail", 15)
        time.sleep(1)
        app.screenshot("film-page")
        app.keys("Escape", pause=1.0)
        time.sleep(0.5)
        if app.last_log(r"SCREEN homeFocus: (\S+)$") != "belt:movies":
            raise DriverError("Back did not return to Recently Added")
        app.screenshot("back-on-poster")
        # OK opens the same film again: the focus came back to the poster that opened it.
        app.keys("Return")
        again = app.wait_screen("movieDetail", 15)
        if again != film:
            raise DriverError(f"Back returned to another poster: {film!r}, then {again!r}")
        app.keys("Escape", pause=1.0)

        # Past Series & Shows, the first category belt; its third poster, as above.
        app.keys("Down", "Down", pause=0.5)
        if app.last_log(r"SCREEN homeFocus: (\S+)$") != "belt:movie_categories":
            raise DriverError("two steps Down from Recently Added did not reach the film categories")
        app.keys("Right", "Right", pause=0.5)
        app.keys("Return")
        film = app.wait_screen("movieDetail", 15)
        app.keys("Escape", pause=1.0)
        time.sleep(0.5)
        app.screenshot("back-on-category-poster")
        app.keys("Return")
        again = app.wait_screen("movieDetail", 15)
        if again != film:
            raise DriverError(f"Back in a category belt returned to another poster: {film!r}, then {again!r}")
        app.keys("Escape", pause=1.0)
        app.stop()


def home_focus(app):
    return app.last_log(r"SCREEN homeFocus: (\S+)$")


def continue_watching_in(ctx, s, standins, lang):
    """One run of continue_watching in `lang`; Right is the way the belt and the bar lead."""
    forward = "Left" if lang == "ar" else "Right"
    app = s.start(ctx.zelvoview, env={
        "QT_LOGGING_RULES": "zv.ui.info=true;zv.fonts.info=true;zv.home.continue.info=true"})
    app.wait_screen("onboarding", 60)
    reach_shell_with_line(app, standins, shots=False)
    if not app.logged(r"\bSCREEN home$"):
        app.wait_screen("home", 10)

    # A film of the Movies tab, played from its page and closed: 20 s in English; the Arabic
    # run checks the mirrored screens, and a shorter play does for that.
    played = 20 if lang == "en" else 6
    app.keys(forward, forward, forward, pause=0.3)
    app.keys("Return")
    app.wait_screen("movies", 15)
    app.wait_screen("catalogTiles", 30)
    app.keys("Down", "Down", "Down", "Down", "Down", pause=0.5)
    app.keys("Return")
    film = app.wait_screen("movieDetail", 15)
    app.wait_log(r"SCREEN detailFocus: play$", 10)
    opened = time.monotonic()
    app.keys("Return")
    app.wait_screen("player", 15)
    wait_for_picture(app, "film-playing", timeout=30, whole=True)
    time.sleep(played)
    app.keys("Escape", pause=1.0)
    app.wait_log(r"SCREEN detailFocus: play$", 10)
    # The film cannot have played for longer than from the key that opened its player until
    # the page was back, however late a loaded machine lets the keys through.
    open_for = time.monotonic() - opened
    # Back from the page to the tab, and from the tab Home.
    app.keys("Escape", pause=1.0)
    app.keys("Escape", pause=1.0)
    lead = app.wait_log(r"SCREEN continueCards: [1-9]\d* (.+) progress=([\d.]+)$", 20)
    if lead.group(1) != film:
        raise DriverError(f"Continue Watching leads with {lead.group(1)!r}, not the film played, {film!r}")
    progress = float(lead.group(2))
    # The stand-in's catalogue gives the film 90 minutes, so 20 s is a sliver of the bar; the
    # card shows the fraction the history holds.
    stored = db_rows(s, "SELECT position_seconds, duration_seconds FROM watch_history WHERE content_type = 'movie'")
    if len(stored) != 1 or not played - 4 <= stored[0][0] <= open_for:
        raise DriverError(f"the film's history is {stored}, not one row between {played - 4} s and the player's"
                          f" {open_for:.0f} s")
    if not stored[0][1] or abs(progress - stored[0][0] / stored[0][1]) > 0.001 or progress <= 0:
        raise DriverError(f"the card's progress is {progress}, not the history's {stored[0]}")

    # Down from the bar, row by row, to the belt: the film's card has the focus.
    for _ in range(8):
        app.keys("Down", pause=0.5)
        if home_focus(app) == "belt:continue_watching":
            break
    else:
        raise DriverError("Down never reached Continue Watching")
    app.wait_log(r"FOCUS continueCard0$", 5)
    time.sleep(1)
    app.screenshot(f"belt-{lang}")

    # OK resumes the film near where it was left.
    app.keys("Return")
    started = int(app.wait_log(r"CWOPEN .* startAt=(\d+)s$", 20).group(1))
    if abs(started - stored[0][0]) > 1:
        raise DriverError(f"the film resumed at {started} s, not where its history left it, {stored[0][0]} s")
    app.wait_screen("player", 15)
    wait_for_picture(app, f"resumed-{lang}", timeout=30, whole=True)
    app.keys("Escape", pause=1.5)
    app.wait_log(r"FOCUS continueCard0$", 10)
    if home_focus(app) != "belt:continue_watching":
        raise DriverError("Back from the player did not return to Continue Watching")
    app.screenshot(f"back-on-card-{lang}")

    # The more action asks; Back leaves the entry where it was and the focus on its card.
    app.keys("Menu", pause=1.0)
    app.wait_screen("continueRemoveDialog", 10)
    app.screenshot(f"remove-dialog-{lang}")
    app.keys("Escape", pause=1.0)
    app.wait_log(r"FOCUS continueCard0$", 10)
    if app.logged(r"SCREEN snack: Removed"):
        raise DriverError("Back on the dialog removed the entry")

    # Edit, tick, Remove: "Removed 1", the list empties and the screen stays.
    app.keys(forward, pause=0.6)
    app.wait_log(r"FOCUS viewAllTile$", 5)
    app.keys("Return")
    app.wait_screen("continueManage", 15)
    app.wait_log(r"FOCUS continueManageRow0$", 10)
    time.sleep(0.5)
    app.screenshot(f"manage-{lang}")
    app.keys("Return", pause=0.5)
    app.keys("Down", pause=0.5)
    app.wait_log(r"FOCUS continueRemoveSelected$", 5)
    app.screenshot(f"manage-ticked-{lang}")
    app.keys("Return")
    app.wait_screen("snack", 10)
    if app.last_log(r"SCREEN snack: (.+)$") != "Removed 1":
        raise DriverError(f"the removal said {app.last_log(r'SCREEN snack: (.+)$')!r}")
    wait_for("the list to empty", lambda: app.last_log(r"SCREEN continueManageRows: (\d+)$") == "0", 10)
    time.sleep(0.5)
    app.screenshot(f"manage-removed-{lang}")
    if db_rows(s, "SELECT 1 FROM watch_history WHERE content_type = 'movie'"):
        raise DriverError("the film's history row is still there")
    # Back: Home again, where the belt has gone with its only entry.
    app.keys("Escape", pause=1.5)
    wait_for("the belt to go", lambda: app.last_log(r"SCREEN continueCards: (\d+)") == "0", 10)
    # The focus it held goes on to the next row, where it can be seen.
    wait_for("the focus to move on", lambda: home_focus(app) == "belt:movies", 10)
    time.sleep(0.5)
    app.screenshot(f"home-after-{lang}")
    app.stop()


def continue_watching(ctx):
    """Continue Watching as a new user meets it, once in English and once in Arabic (mirrored):
    a stand-in film played 20 s (6 s in Arabic) from the Movies tab and closed leads the home's
    belt with a progress bar; Down from the bar reaches its card, OK resumes the film near
    20 s and Back returns to the card; the more action asks and Back keeps the entry; the Edit
    tile opens the manage screen with its first row focused, OK ticks it, Down reaches Remove
    and OK removes it: "Removed 1", the film's history row is gone and the list is empty. Every
    step is kept as a screenshot."""
    for lang in ("en", "ar"):
        with Session(f"continue_watching_{lang}", ctx.artefacts, width=1920, height=1080) as s, \
                Standins(ctx.standins, s.artefacts) as standins:
            s.seed_prefs({"seen_disclaimer_v1": True, "app_locale": lang})
            continue_watching_in(ctx, s, standins, lang)


def wait_service_call(standins, path, accept, timeout):
    """The first call to `path` whose body `accept` takes, waiting up to `timeout` s."""
    deadline = time.monotonic() + timeout
    while True:
        for call in standins.service_calls(path):
            if accept(call["body"]):
                return call
        if time.monotonic() > deadline:
            raise DriverError(f"no fitting call to {path} within {timeout} s: {standins.service_calls(path)}")
        time.sleep(0.1)


def files_holding(root, secret):
    """Files under `root` whose bytes contain `secret`."""
    needle = secret.encode()
    found = []
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            try:
                with open(path, "rb") as f:
                    if needle in f.read():
                        found.append(path)
            except OSError:
                pass
    return found


def take_free_content(app, standins):
    """A fresh start through the disclaimer to the shell by the free-content choice, which
    onboarding offers once a line has been refused as expired."""
    acknowledge_disclaimer(app)
    app.wait_screen("onboarding", 60)
    fill_xtream_form(app, "Lapsed", standins["expired"], standins["user"], standins["password"])
    wait_for_expired_error(app)
    # The focus is back on Connect; the free-content box with its button lies just above.
    app.keys("Up", "Return")
    app.wait_screen("shell", 60)
    app.wait_first_frame("shell")


def maker_service(ctx):
    """The maker's service at its stand-in. A new user reaches the shell through the free-content
    choice; the device registers once and its heartbeat tells the service it is on "Home" of a
    Linux machine. A close command in a heartbeat answer quits the program cleanly within 20 s.
    The device key is in the keyring and in no file of HOME."""
    with Session("maker_service", ctx.artefacts) as s, Standins(ctx.standins, s.artefacts) as standins:
        app = s.start(ctx.zelvoview, env={"ZV_SERVICE_BASE": standins["service"]})
        take_free_content(app, standins)

        beat = wait_service_call(standins, "heartbeat", lambda b: b.get("screen") == "Home", 75)["body"]
        if beat.get("make") != "Linux":
            raise DriverError(f"the heartbeat does not name the machine's make: {beat}")
        registers = standins.service_calls("register")
        if len(registers) != 1 or registers[0]["body"].get("platform") != "linux":
            raise DriverError(f"expected one registration from linux: {registers}")
        app.screenshot("home")

        # The next heartbeat's answer carries the close command; another tab sends one at once.
        standins.arm_heartbeat("close_app")
        # In demo mode Radio is the first tab right of Home that opens (the first Right only
        # focuses the bar).
        app.keys("Right", "Right", "Right", "Right", "Right", "Return", pause=0.4)
        status = app.wait_exit(20)
        if status != 0:
            raise DriverError(f"the service's close ended the program with status {status}")

        keys = standins.issued_keys()
        if len(keys) != 1:
            raise DriverError(f"expected one issued key: {keys}")
        stored = s.secret_lookup("zelvonet_device_key")
        if stored != keys[0]:
            raise DriverError(f"the keyring does not hold the issued key (found {stored!r})")
        leaks = files_holding(s.home, keys[0])
        if leaks:
            raise DriverError(f"the device key is written in files under HOME: {leaks}")


def shell_count(app):
    return len([x for x in app.log_lines() if re.search(r"\bSCREEN shell(?::.*)?$", x)])


def fresh_shell(ctx, s, standins, env=None):
    """A fresh start through the disclaimer and the form to the shell with the good line."""
    app = s.start(ctx.zelvoview, env=env)
    acknowledge_disclaimer(app)
    app.wait_screen("onboarding", 60)
    reach_shell_with_line(app, standins, shots=False)
    return app


def open_settings(app):
    """From the shell's content: the settings root by keys."""
    # The first Right only focuses the bar's Home; eight more pass the tabs, search and
    # favourites to the settings button.
    app.keys(*["Right"] * 9, pause=BAR_PAUSE)
    app.keys("Return")
    app.wait_screen("settings", 15)


def settings_content_group(ctx, s, standins):
    """A fresh start through the form to the shell, then Settings and its Content group by keys."""
    app = fresh_shell(ctx, s, standins)
    open_settings(app)
    # Account has the focus; Content is next.
    time.sleep(0.8)
    app.keys("Down", "Return", pause=0.5)
    app.wait_screen("settingsContentGroup", 10)
    return app


def settings_focus_returns(app, s):
    """From About's page and back to it: closing the clear-history dialog, the parental PIN
    sheet and the two keyboards of a new TV guide hands the focus back to the row that opened
    them, named by the focus lines of the log."""
    # Back twice is the root with the focus on System; Clear watch history is five rows up.
    # Escape closes its dialog with the focus on the row, from where Down moves on.
    app.keys("Escape", pause=1.0)
    app.keys("Escape", pause=1.0)
    app.wait_log(r"FOCUS settingsSystemRow$", 10)
    app.keys(*["Up"] * 5, pause=0.3)
    app.wait_log(r"FOCUS settingsClearHistoryRow$", 10)
    app.keys("Return")
    app.wait_log(r"FOCUS cancelButton$", 10)
    app.keys("Escape")
    app.wait_log(r"FOCUS settingsClearHistoryRow$", 10)
    app.screenshot("clear-history-closed")
    app.keys("Down")
    app.wait_log(r"FOCUS settingsThemeRow$", 5)

    # Account is five rows up; Parental controls is its third row. The page shows its rows with
    # the focus on Unlock, the PIN sheet takes the digits, and Escape closes it onto Unlock.
    app.keys(*["Up"] * 5, pause=0.3)
    app.wait_log(r"FOCUS settingsAccountRow$", 10)
    app.keys("Return")
    app.wait_screen("settingsAccountGroup", 10)
    app.keys("Down", "Down", pause=0.3)
    app.wait_log(r"FOCUS parentalRow$", 10)
    app.keys("Return")
    app.wait_log(r"FOCUS parentalUnlock$", 10)
    app.screenshot("parental")
    app.keys("Return")
    app.wait_log(r"FOCUS pinField$", 10)
    app.type_text("1111")
    app.keys("Return", pause=1.0)
    app.screenshot("pin-wrong")
    app.keys("Escape")
    app.wait_log(r"FOCUS parentalUnlock$", 10)

    # The root again, Content, Playlists; TV guides lies below the playlists and Add playlist.
    # A guide added through both keyboards leaves the focus on Add a guide; Down reaches Update
    # now.
    app.keys("Escape", pause=1.0)
    app.keys("Escape", pause=1.0)
    app.wait_log(r"FOCUS settingsAccountRow$", 10)
    app.keys("Down", "Return", pause=0.5)
    app.wait_screen("settingsContentGroup", 10)
    app.keys("Return")
    app.wait_screen("playlistsSection", 10)
    time.sleep(0.8)
    app.keys("Down", "Down", "Down", pause=0.3)
    app.keys("Return")
    app.wait_log(r"FOCUS epgAddRow$", 10)
    app.keys("Return")
    app.wait_log(r"FOCUS deviceKeyboardInput$", 10)
    app.type_text("http://127.0.0.1:9/guide.xml")
    app.keys("Return")
    app.wait_log(r"FOCUS deviceKeyboardInput$", 10)
    app.type_text("x")
    app.keys("Return")
    app.wait_log(r"FOCUS epgAddRow$", 10)
    wait_for("the guide stored", lambda: db_rows(s, "SELECT label FROM epg_sources") == [("127.0.0.1x",)], 10)
    app.keys("Down")
    app.wait_log(r"FOCUS epgUpdateRow$", 5)
    app.screenshot("guide-added")

    # Back to the root (the focus on Content), System eight rows down, About its first row.
    app.keys("Escape", pause=1.0)
    app.keys("Escape", pause=1.0)
    app.keys("Escape", pause=1.0)
    app.wait_log(r"FOCUS settingsContentRow$", 10)
    app.keys(*["Down"] * 8, pause=0.3)
    app.keys("Return")
    app.wait_screen("settingsSystemGroup", 10)
    app.keys("Return")
    app.wait_screen("aboutSection", 10)
    time.sleep(0.8)


def settings_pages(ctx):
    """The settings pages by keys, from the shell with the stand-in panel's line active: the
    Playlists page refuses the same line again with the "already added" text and adds the
    stand-in M3U playlist; selecting its row restarts into the shell with that playlist active,
    which the Content row then names. Crimson paints the page in its own background colour,
    Spanish relabels the settings root in place, and ten OK presses on About's version row
    reveal the playback diagnostics switch. The switch logs no binding error, and the first
    playlist's menu leads by keys to Delete from my account, which takes it after its
    confirmation."""
    with Session("settings_pages", ctx.artefacts) as s, Standins(ctx.standins, s.artefacts) as standins:
        app = settings_content_group(ctx, s, standins)
        # Its first row is Playlists.
        app.keys("Return")
        app.wait_screen("playlistsSection", 10)
        time.sleep(0.8)
        app.screenshot("playlists")

        # The first playlist's "more" button has the focus; Add playlist lies below it.
        app.keys("Down", "Return", pause=1.5)
        app.screenshot("add-form")
        fill_xtream_form(app, "Again", standins["xtream"], standins["user"], standins["password"])
        app.wait_log(r"add playlist error: That provider is already added as", 30)
        time.sleep(0.5)
        app.screenshot("already-added")

        # Back closes the form; Add playlist opens it afresh, where Right, Enter picks M3U.
        app.keys("Escape", pause=1.0)
        app.keys("Return", pause=1.0)
        app.keys("Right", "Return", pause=0.5)
        app.keys("Down")
        app.type_text("Stand-in M3U")
        app.keys("Down")
        app.type_text(standins["m3u"])
        app.screenshot("m3u-filled")
        app.keys("Return")
        wait_for("the M3U playlist stored",
                 lambda: db_rows(s, "SELECT is_active FROM playlists WHERE name = ?", ("Stand-in M3U",)) == [(0,)], 60)
        # Done closes the form: the page is back with the focus on Add playlist; the new row is
        # just above.
        time.sleep(1.5)
        app.screenshot("two-playlists")
        shells = shell_count(app)
        app.keys("Up", "Return", pause=0.5)
        wait_for("the M3U playlist active",
                 lambda: db_rows(s, "SELECT name FROM playlists WHERE is_active = 1") == [("Stand-in M3U",)], 30)
        wait_for("the shell built again", lambda: shell_count(app) > shells, 30)
        time.sleep(2)
        app.screenshot("restarted")
        # The old shell went without a binding reading a piece of it that had already gone.
        typeError = app.logged(r"TypeError.*")
        if typeError:
            raise DriverError(f"the switch logged {typeError.group(0)!r}")

        app.keys(*["Right"] * 9, pause=BAR_PAUSE)
        app.keys("Return")
        # The Content row names the active playlist once it is read.
        app.wait_log(r"SCREEN settingsContentRow: Stand-in M3U$", 15)
        app.wait_screen("settings", 15)
        time.sleep(0.8)

        # Theme is the sixth row; the picker opens on Midnight Blue, then 26 picture themes
        # under their heading, then the colours: Deep Purple, True Black, Crimson.
        app.keys(*["Down"] * 5, pause=0.3)
        app.keys("Return")
        app.wait_screen("themeSection", 10)
        app.keys(*["Down"] * 29, pause=0.2)
        app.keys("Return", pause=1.5)
        chosen = s.read_prefs().get("zelvo_theme_id")
        if chosen != "crimson":
            raise DriverError(f"the theme chosen is {chosen!r}")
        frame = app.screenshot("crimson")
        corner = tuple(frame.pixel(s.width - 6, s.height - 6))
        if corner != (0x12, 0x06, 0x08):
            raise DriverError(f"the background reads {corner}, not Crimson's bgPrimary")

        # Back on the root the focus is on Theme; Appearance is two rows down, Language the
        # seventh row of its page; Spanish follows English.
        app.keys("Escape", pause=1.0)
        app.keys("Down", "Down", "Return", pause=0.5)
        app.wait_screen("settingsAppearanceGroup", 10)
        app.keys(*["Down"] * 6, pause=0.3)
        app.keys("Return")
        app.wait_screen("languageScreen", 10)
        app.keys("Down", "Return", pause=1.0)
        app.keys("Escape", "Escape", pause=1.0)
        app.wait_log(r"SCREEN settings: Ajustes$", 10)
        app.screenshot("spanish")
        if s.read_prefs().get("app_locale") != "es":
            raise DriverError(f"app_locale: {s.read_prefs().get('app_locale')!r}")

        # Back on the root the focus is on Appearance; System is two rows down, About its
        # first row. Up from Check for updates, which has the focus, is the version row; ten
        # OK presses there, within a second, reveal the playback diagnostics switch below it.
        app.keys("Down", "Down", "Return", pause=0.5)
        app.wait_screen("settingsSystemGroup", 10)
        app.keys("Return")
        app.wait_screen("aboutSection", 10)
        time.sleep(0.8)
        if app.logged(r"SCREEN playbackDiagTile\b"):
            raise DriverError("the diagnostics switch shows before it was revealed")
        app.keys("Up")
        app.wait_screen("aboutFocus", 5)
        app.burst("Return", 10)
        app.wait_screen("playbackDiagTile", 5)
        app.screenshot("diagnostics-revealed")
        settings_focus_returns(app, s)

        # Back twice is the root with the focus on System; Content is eight rows up, Playlists
        # its first row. The first playlist's "more" button has the focus; its menu opens on Set
        # active, three rows above Delete from my account, which asks first with Cancel focused.
        app.keys("Escape", "Escape", pause=1.0)
        app.keys(*["Up"] * 8, pause=0.3)
        app.keys("Return")
        app.wait_screen("settingsContentGroup", 10)
        app.keys("Return")
        app.wait_screen("playlistsSection", 10)
        time.sleep(0.8)
        app.keys("Return", pause=0.8)
        app.screenshot("menu")
        app.keys("Down", "Down", "Down", pause=0.4)
        app.screenshot("menu-delete")
        app.keys("Return")
        title = app.wait_screen("settingsConfirm", 10)
        # In Spanish by now: the playlist's name closes the title.
        if not title.endswith(" — E2E panel?"):
            raise DriverError(f"the confirmation reads {title!r}")
        time.sleep(0.5)
        app.screenshot("delete-confirm")
        if db_rows(s, "SELECT name FROM playlists ORDER BY name") != [("E2E panel",), ("Stand-in M3U",)]:
            raise DriverError("a playlist went before the answer")
        app.keys("Right", "Return", pause=0.5)
        wait_for("the panel deleted",
                 lambda: db_rows(s, "SELECT name, is_active FROM playlists") == [("Stand-in M3U", 1)], 15)
        time.sleep(1.0)
        app.screenshot("deleted")
        app.stop()


def title_ink_rows(frame, left, right, top, bottom):
    """How many pixel rows between the bounds hold light ink: the height of a line of text."""
    rows = 0
    for y in range(top, bottom):
        for x in range(left, right, 2):
            r, g, b = frame.pixel(x, y)
            if min(r, g, b) > 150:
                rows += 1
                break
    return rows


def visibility_pages(ctx):
    """The visibility and layout pages by keys, from the shell with the stand-in panel's line:
    Live TV categories switches the second category off, and Back to the Live tab shows a rail
    that no longer lists it; Display at 120% stores `ui_scale` 1.2 and draws the page's title
    taller; Home layout's reset stores an empty `hidden_home_belts` and drops
    "home_belt_order"."""
    with Session("visibility_pages", ctx.artefacts) as s, Standins(ctx.standins, s.artefacts) as standins:
        app = settings_content_group(ctx, s, standins)
        # Its third row.
        app.keys("Down", "Down", "Return", pause=0.5)
        app.wait_screen("liveCategoriesSection", 10)
        time.sleep(1.5)
        app.screenshot("live-categories")
        # The first category's name has the focus; the second row's switch lies past its two
        # arrows.
        app.keys("Down", "Right", "Right", "Right", pause=0.4)
        app.keys("Return", pause=1.0)
        app.screenshot("second-off")
        playlist = db_rows(s, "SELECT id FROM playlists WHERE is_active = 1")[0][0]
        key = f"hidden_live_categories::{playlist}"
        wait_for("the category hidden", lambda: len(s.read_prefs().get(key) or []) == 1, 10)
        hidden = s.read_prefs()[key][0]

        # Back leaves the page, the group and Settings, handing the focus back to the bar's
        # settings button; seven steps left, past favourites, search and four tabs, is Live.
        app.keys("Escape", "Escape", "Escape", pause=1.0)
        app.keys(*["Left"] * 7, pause=BAR_PAUSE)
        app.keys("Return")
        # No rail was built before in this run, and the rail may list its categories before
        # the tab's screen line.
        rail = r"live rail categories: (\S+)$"
        wait_for("the rail's categories", lambda: app.last_log(rail) is not None, 30)
        app.wait_screen("live", 30)
        time.sleep(1.5)
        app.screenshot("live-rail")
        shown = app.logged(rail).group(1).split(",")
        latest = app.last_log(rail).split(",")
        if hidden in shown or hidden in latest or len(shown) < 2:
            raise DriverError(f"the rail lists {shown}, then {latest}, with {hidden} hidden")

        # Back on the tab goes Home; Settings opens on Account, seven rows above Appearance,
        # whose third row is Display.
        app.keys("Escape", pause=1.0)
        app.keys(*["Right"] * 9, pause=BAR_PAUSE)
        app.keys("Return")
        app.wait_screen("settings", 15)
        time.sleep(0.8)
        app.keys(*["Down"] * 7, pause=0.3)
        app.keys("Return")
        app.wait_screen("settingsAppearanceGroup", 10)
        app.keys("Down", "Down", "Return", pause=0.5)
        app.wait_screen("displaySection", 10)
        time.sleep(1.0)
        before = title_ink_rows(app.screenshot("display-90"), 40, 500, 0, 100)
        # Two rows down the chips take the focus on the selected one (90%); 120% is the last.
        app.keys("Down", "Down", pause=0.4)
        app.keys("Right", "Right", "Right", "Return", pause=0.5)
        wait_for("ui_scale stored", lambda: s.read_prefs().get("ui_scale") == 1.2, 10)
        time.sleep(1.0)
        after = title_ink_rows(app.screenshot("display-120"), 40, 500, 0, 100)
        if after <= before:
            raise DriverError(f"the title is {after} px of ink high at 120%, {before} before")

        # Home layout is two rows up on the group page. Moving the first belt stores an order;
        # the reset is the page's last row.
        app.keys("Escape", pause=1.0)
        app.keys("Up", "Up", "Return", pause=0.5)
        app.wait_screen("homeLayoutSection", 10)
        time.sleep(1.0)
        app.keys("Return", pause=0.8)
        wait_for("an order stored", lambda: "home_belt_order" in s.read_prefs(), 10)
        app.keys(*["Down"] * 20, pause=0.2)
        app.keys("Return", pause=1.0)
        app.screenshot("home-layout-reset")
        wait_for("the order dropped", lambda: "home_belt_order" not in s.read_prefs(), 10)
        if s.read_prefs().get("hidden_home_belts") != []:
            raise DriverError(f"hidden_home_belts: {s.read_prefs().get('hidden_home_belts')!r}")
        app.stop()


def focus_name(app):
    return app.last_log(r"FOCUS (\S.*)$")


def press_until_focus(app, keys, name, what, pause=0.5):
    """Presses `keys` one by one until the focus is on `name`; raises when it never is."""
    for key in keys:
        if focus_name(app) == name:
            return
        app.keys(key, pause=pause)
    if focus_name(app) != name:
        raise DriverError(f"{what}: the focus is on {focus_name(app)!r}, not {name!r}")


def open_hub_tab(app, forward):
    """From Home: the bar's Hub tab by keys, then OK."""
    press_until_focus(app, [forward] * 8, "tab5", "the bar never reached the Hub tab")
    app.keys("Return")
    app.wait_screen("hub", 15)


def hub_page_offsets(standins, collection):
    return [call["query"].get("offset") for call in standins.service_calls("hub")
            if call["query"].get("collection") == collection]


def hub_tab_in(ctx, lang):
    forward = "Left" if lang == "ar" else "Right"
    with Session(f"hub_tab_{lang}", ctx.artefacts, width=1600, height=900) as s, \
            Standins(ctx.standins, s.artefacts) as standins:
        s.seed_prefs({"seen_disclaimer_v1": True, "app_locale": lang})
        app = s.start(ctx.zelvoview, env={"ZV_SERVICE_BASE": standins["service"]})
        app.wait_screen("onboarding", 60)
        reach_shell_with_line(app, standins, shots=False)
        if not app.logged(r"\bSCREEN home$"):
            app.wait_screen("home", 10)
        open_hub_tab(app, forward)
        # The service's categories put Comedy under Entertainment, below the featured hubs and
        # the free features; the featured collections make the rail at the end.
        wait_for("the hub's categories", lambda: any(
            call["query"].get("categories") == "1" and call["status"] == 200 for call in standins.service_calls("hub")), 15)
        app.wait_log(r"SCREEN hubFeatured: 3$", 15)
        time.sleep(1.5)
        app.screenshot(f"hub-{lang}")
        app.keys("Down", pause=0.5)
        if focus_name(app) != "hubHeroButton":
            raise DriverError(f"Down from the bar went to {focus_name(app)!r}, not the hero's button")
        press_until_focus(app, ["Down"] * 8, "hubCategory-Comedy", "Down never reached Comedy")
        app.screenshot(f"hub-comedy-{lang}")
        app.keys("Return")
        if app.wait_log(r"SCREEN hubCategory: (\S+)$", 10).group(1) != "comedy":
            raise DriverError("OK on Comedy opened another category")
        app.wait_log(r"FOCUS hubCategoryBack$", 10)
        time.sleep(1)
        app.screenshot(f"category-{lang}")
        if lang == "en":
            # The first collection (130 videos, 20 shown) offers View all at the end of its
            # header, above the row's last card.
            press_until_focus(app, ["Down"] + [forward] * 4 + ["Up"], "hubViewAll", "View all never took the focus")
            app.keys("Return")
            if app.wait_log(r"SCREEN hubCollection: (\S+)$", 10).group(1) != "101":
                raise DriverError("View all opened another collection")
            wait_for("the first page", lambda: hub_page_offsets(standins, "101") == ["0"], 10)
            time.sleep(1)
            app.screenshot("collection")
            # Moving down the grid, a row a step, asks for the second page; the focused tile
            # stays where the steps took it while the page comes in.
            steps = 0
            for _ in range(12):
                app.keys("Down", pause=0.4)
                steps += 1
                if "50" in hub_page_offsets(standins, "101"):
                    break
            else:
                raise DriverError(f"moving down asked for {hub_page_offsets(standins, '101')}, not offset 50")
            time.sleep(1.0)
            tile = focus_name(app)
            if not tile.startswith("hubCollectionTile") or int(tile[len("hubCollectionTile"):]) < 8 * (steps - 1):
                raise DriverError(f"after {steps} steps down the focus is on {tile!r}")
            app.screenshot("collection-paged")
            app.keys("Escape", pause=1.0)
            app.wait_log(r"FOCUS hubViewAll$", 10)
        app.keys("Escape", pause=1.0)
        app.wait_log(r"FOCUS hubCategory-Comedy$", 10)
        time.sleep(0.5)
        app.screenshot(f"back-on-comedy-{lang}")
        broken = app.logged(r"qrc:/qt/qml/ZelvoView/Hub\w+\.qml:\d+: \w*Error.*")
        if broken:
            raise DriverError(f"a hub view logged {broken.group(0)!r}")
        app.stop()


def hub_rails_on_home(ctx):
    """With an M3U playlist of live channels only, Home fills itself with the five rails."""
    with Session("hub_home_rails", ctx.artefacts, width=1600, height=900) as s, \
            Standins(ctx.standins, s.artefacts) as standins:
        s.seed_prefs({"seen_disclaimer_v1": True})
        app = s.start(ctx.zelvoview, env={"ZV_SERVICE_BASE": standins["service"]})
        app.wait_screen("onboarding", 60)
        # Right, Enter picks M3U on the form; its name and address are one step down each.
        app.keys("Right", "Return", pause=0.5)
        app.keys("Down")
        app.type_text("Live only")
        app.keys("Down")
        app.type_text(standins["m3u"])
        app.keys("Return")
        app.wait_screen("personalise", 60)
        app.wait_first_frame("personalise")
        app.type_text("Sam")
        app.keys("Return")
        app.wait_screen("shell", 60)
        for slug in ("free_movies", "kids", "game_shows", "crime", "ufo"):
            app.wait_log(rf"SCREEN homeRow: rail:{slug}$", 30)
        time.sleep(1.5)
        app.screenshot("home-rails")
        app.stop()


def hub_tab(ctx):
    """The free hub as a new user meets it, with the stand-in service: the Hub tab reached by
    keys shows the hero, the shelves and "Featured in Hub"; Down steps from the hero's button to
    Comedy, whose OK opens its category with Back focused; View all on its first collection opens
    the collection, where moving down asks for the second page (offset 50); Back twice returns
    the focus to Comedy. Once more in Arabic (mirrored, the bar led by Left) up to the category
    and back. Then, with a playlist of live channels only, Home shows the five free-hub rails.
    Every step is kept as a screenshot."""
    for lang in ("en", "ar"):
        hub_tab_in(ctx, lang)
    hub_rails_on_home(ctx)



def short_ids(standins):
    """The stand-in feed's clip ids, in feed order."""
    ids = standins["shortIds"]
    return [i.strip() for i in ids.split(",")] if isinstance(ids, str) else list(ids)


def video_service_env(standins):
    """The video service's hosts on the stand-in, and what its web view needs on this machine."""
    env = {
        "ZV_YOUTUBE_EMBED_ORIGIN": standins["videoOrigin"],
        "ZV_YOUTUBE_API_SCRIPT": standins["videoScript"],
        "ZV_YOUTUBE_THUMB_ORIGIN": standins["videoThumbs"],
        # No GPU on the virtual display; Chromium's sandbox refuses to start as root.
        "QTWEBENGINE_CHROMIUM_FLAGS": os.environ.get("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage"),
    }
    if os.getuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    return env


def turn_on_shorts_belt(app, s):
    """From the shell: Settings, Appearance, Home layout by keys; the switch of Trending Shorts,
    the third row, is two rows down and one step right of the first row's arrow. Back to the
    bar and Home."""
    open_settings(app)
    time.sleep(0.8)
    press_until_focus(app, ["Down"] * 10, "settingsAppearanceRow", "Down never reached Appearance", pause=0.3)
    app.keys("Return")
    app.wait_screen("settingsAppearanceGroup", 10)
    # Home layout is the first row and has the focus.
    app.wait_log(r"FOCUS settingsList$", 5)
    time.sleep(0.5)
    app.keys("Return")
    app.wait_screen("homeLayoutSection", 10)
    app.wait_log(r"FOCUS beltDown$", 5)
    app.keys("Down", "Down", "Right", pause=0.4)
    if focus_name(app) != "beltSwitch":
        raise DriverError(f"the home layout's keys reached {focus_name(app)!r}, not a belt's switch")
    app.keys("Return", pause=0.5)
    # Shared with me stays off, as a first run has it.
    wait_for("Trending Shorts switched on", lambda: s.read_prefs().get("hidden_home_belts") == ["shared_with_me"], 10)
    app.screenshot("home-layout")
    app.keys("Escape", "Escape", "Escape", pause=1.0)
    app.wait_log(r"FOCUS settingsButton$", 10)
    press_until_focus(app, ["Left"] * 10, "tab0", "Left never reached the Home tab", pause=BAR_PAUSE)
    app.keys("Return", pause=0.5)


def focused_card_box(frame, top=70):
    """(left, right, top, bottom) of the focused short card's white border: the columns in
    which some 200 pixels are white (no text is that tall), or None."""
    counts = [0] * frame.width
    for y, xs in white_rows(frame, top, frame.height - 10).items():
        for x in xs:
            counts[x] += 1
    columns = [x for x, n in enumerate(counts) if n >= 200]
    if not columns or columns[-1] - columns[0] < 100:
        return None
    left, right = columns[0], columns[-1]
    # The border's edge is the longest white stretch of that column; texts above add short ones.
    best, start = (0, 0), None
    for y in range(top, frame.height - 9):
        white = y < frame.height - 10 and min(frame.pixel(left, y)) > 225
        if white and start is None:
            start = y
        elif not white and start is not None:
            best, start = max(best, (y - start, start)), None
    return left, right, best[1], best[1] + best[0] - 1


def belt_layout(frame):
    """Where the focused card, the belt's title and the other cards lie: the focused card's box,
    the x of the title's white pixels in the 45 rows above the cards, and the runs of columns
    that differ from the page's background across the middle of the row, past the focused
    card's glow."""
    box = focused_card_box(frame)
    if box is None:
        return None
    left, right, top, bottom = box
    title = sorted(x for xs in white_rows(frame, max(0, top - 45), top - 6).values() for x in xs)
    # The other cards, beyond the focused one's glow.
    mid = (top + bottom) // 2
    mirrored = left > frame.width / 2
    background = frame.pixel(3 if mirrored else frame.width - 4, mid)
    span = range(left - 18, -1, -1) if mirrored else range(right + 18, frame.width)
    runs, start, last = [], None, None
    for x in list(span) + [None]:
        card = x is not None and max(abs(a - b) for a, b in zip(frame.pixel(x, mid), background)) > 12
        if card and start is None:
            start = x
        elif not card and start is not None:
            if abs(last - start) > 100:
                runs.append((min(start, last), max(start, last)))
            start = None
        last = x
    return {"card": box, "title": (title[0], title[-1]) if title else None, "cards": runs}


def expect_belt(frame, count, mirrored, what):
    """The belt shows `count` cards from its start, the first focused, its title above it at
    the same side: the left, or the right when mirrored."""
    layout = belt_layout(frame)
    print(f"{what}: {layout}")
    if layout is None:
        raise DriverError(f"{what}: no focused card on screen")
    left, right, _, _ = layout["card"]
    others = layout["cards"]
    width = right - left + 1
    if len(others) != count - 1 or any(not (width - 30 <= b - a + 1 <= width) for a, b in others):
        raise DriverError(f"{what}: beside the focused card {left}..{right}, cards at {others}, not {count - 1} of its width")
    # Each next card towards the row's end, 12 px apart.
    gaps = [others[0][0] - right if not mirrored else left - others[0][1]]
    gaps += [b[0] - a[1] if not mirrored else a[0] - b[1] for a, b in zip(others, others[1:])]
    if any(not 8 <= g <= 20 for g in gaps):
        raise DriverError(f"{what}: the cards lie {gaps} px apart, not side by side from the focused one")
    edge = frame.width - 1 - right if mirrored else left
    if edge > 40:
        raise DriverError(f"{what}: the first card lies {edge} px from the belt's start side")
    if layout["title"] is None:
        raise DriverError(f"{what}: no title above the belt")
    start = frame.width - 1 - layout["title"][1] if mirrored else layout["title"][0]
    if start > 40 or (layout["title"][0] < frame.width / 2) == mirrored:
        raise DriverError(f"{what}: the belt's title spans x {layout['title']}, not at the start side")


def expect_player_top_bar(frame, mirrored, what):
    """The shorts player's top bar: the title (the widest ink) at the start side, the position
    ("1 / 5") near the far end, left when mirrored."""
    blobs = lit_blobs(frame, 0, frame.width, 8, 60, gap=12)
    print(f"{what}: top bar ink {blobs}")
    if len(blobs) < 2:
        raise DriverError(f"{what}: the top bar holds {blobs}, not a title and a position")
    title = max(blobs, key=lambda b: b[2])
    if ((title[0] + title[1]) / 2 > frame.width / 2) != mirrored:
        raise DriverError(f"{what}: the title lies at x {title[0]}..{title[1]}")
    far = [b for b in blobs if (b[1] < 200 if mirrored else b[0] > frame.width - 200)]
    if not far:
        raise DriverError(f"{what}: no position at the {'left' if mirrored else 'right'} end of the top bar")


def shorts_box(frame):
    """The middle of the player's 9:16 video box."""
    h = frame.height - 150
    half = h * 9 // 32
    cx, cy = frame.width // 2, frame.height // 2
    return cx - half + 20, cx + half - 20, cy - h // 2 + 20, cy + h // 2 - 20


def shorts_playing(frame):
    return frame_blue_share(frame, *shorts_box(frame)) > 0.5


def shorts_paused(frame):
    """The veil darkens the frame and the white pause icon sits at the box's centre."""
    cx, cy = frame.width // 2, frame.height // 2
    icon = sum(1 for y in range(cy - 40, cy + 40, 2) for x in range(cx - 40, cx + 40, 2) if min(frame.pixel(x, y)) > 225)
    return frame_blue_share(frame, *shorts_box(frame)) < 0.1 and icon > 50


def reach_shorts_belt(app):
    """From Home with the bar focused or about to be: Down row by row to the shorts belt."""
    for _ in range(8):
        app.keys("Down", pause=0.5)
        if home_focus(app) == "belt:shorts":
            break
    else:
        raise DriverError(f"Down never reached the shorts belt (the focus is on {focus_name(app)!r})")
    if focus_name(app) != "shortCard0":
        raise DriverError(f"the shorts belt took the focus on {focus_name(app)!r}, not its first card")


def close_shorts_player(app, standins, lang):
    seen = len(standins.video_log())
    app.keys("Escape", pause=1.0)
    wait_video_entry(standins, seen, "the stop on Back", video_command("stopVideo"))
    app.wait_log(r"FOCUS shortCard0$", 10)
    app.wait_log(r"SCREEN homeFocus: belt:shorts$", 10)
    time.sleep(0.8)
    return app.screenshot(f"back-{lang}")


def shorts(ctx):
    """The trending shorts as a new user finds them, by keys at 1920 x 1080, with the maker's
    service and the video service's hosts on the stand-ins: the belt, hidden on a first run, is
    switched on in Settings, Appearance, Home layout; back on Home, Down reaches it with the
    focus on the first of the feed's five cards. OK opens the player on "1 / 5", loading the
    first clip, which plays; Down steps to "2 / 5" and loads the second; Space pauses it; Back
    stops the player and the focus is on the first card again. Started again in Arabic: the
    belt's title and first card at the right, the player's title at the right and its position
    at the left, and Back to the card."""
    with Session("shorts", ctx.artefacts, width=1920, height=1080) as s, \
            Standins(ctx.standins, s.artefacts) as standins:
        ids = short_ids(standins)
        count = len(ids)
        env = {"ZV_SERVICE_BASE": standins["service"], **video_service_env(standins)}
        app = s.start(ctx.zelvoview, env=env)
        acknowledge_disclaimer(app)
        app.wait_screen("onboarding", 60)
        reach_shell_with_line(app, standins, shots=False)
        if app.logged(r"SCREEN homeRow: belt:shorts$"):
            raise DriverError("the shorts belt showed before it was switched on")
        turn_on_shorts_belt(app, s)
        # The row fills while Settings is still open.
        wait_for("the shorts row", lambda: app.logged(r"SCREEN homeRow: belt:shorts$"), 30)
        if not standins.service_calls("shorts"):
            raise DriverError("the belt shows without a call to the service's shorts feed")

        reach_shorts_belt(app)
        time.sleep(1.0)
        expect_belt(wait_for_frame(app, "belt-en", lambda f: focused_card_box(f) is not None), count, False, "the belt")

        app.keys("Return")
        app.wait_log(rf"SCREEN shorts: 1 / {count}$", 15)
        loaded = wait_video_entry(standins, 0, "the first clip's load", video_command("loadVideoById", ids[0]))
        playing = wait_video_entry(standins, loaded, "the first clip playing", video_event("onStateChange", 1))
        frame = wait_for_frame(app, "player-en", shorts_playing)
        expect_player_top_bar(frame, False, "the player")

        app.keys("Down", pause=0.5)
        app.wait_log(rf"SCREEN shorts: 2 / {count}$", 10)
        loaded = wait_video_entry(standins, playing, "the second clip's load", video_command("loadVideoById", ids[1]))
        playing = wait_video_entry(standins, loaded, "the second clip playing", video_event("onStateChange", 1))
        wait_for_frame(app, "second-clip", shorts_playing)

        app.keys("space", pause=0.5)
        wait_video_entry(standins, playing, "the pause on Space", video_command("pauseVideo"))
        wait_for_frame(app, "paused", shorts_paused)

        frame = close_shorts_player(app, standins, "en")
        expect_belt(frame, count, False, "the belt after Back")
        app.stop()

        # Again in Arabic: the belt stays on, the whole page mirrored.
        s.seed_prefs({"app_locale": "ar"})
        app = s.start(ctx.zelvoview, env=env)
        app.wait_screen("shell", 60)
        wait_for("the shorts row in Arabic", lambda: app.logged(r"SCREEN homeRow: belt:shorts$"), 30)
        time.sleep(1.0)
        reach_shorts_belt(app)
        time.sleep(1.0)
        expect_belt(wait_for_frame(app, "belt-ar", lambda f: focused_card_box(f) is not None), count, True, "the belt in Arabic")

        seen = len(standins.video_log())
        app.keys("Return")
        app.wait_log(rf"SCREEN shorts: 1 / {count}$", 15)
        loaded = wait_video_entry(standins, seen, "the first clip's load in Arabic", video_command("loadVideoById", ids[0]))
        wait_video_entry(standins, loaded, "the first clip playing in Arabic", video_event("onStateChange", 1))
        expect_player_top_bar(wait_for_frame(app, "player-ar", shorts_playing), True, "the player in Arabic")

        frame = close_shorts_player(app, standins, "ar")
        expect_belt(frame, count, True, "the belt in Arabic after Back")
        app.stop()



# The recorder's lines are debug lines of their own category.
RECORDER_LOG_RULES = "zv.ui.info=true;zv.fonts.info=true;zv.recordings.pc.debug=true;zv.recordings.watchdog.info=true"
# The quit sequence's longest step may hold the exit up by 12 s; quit_time_limit.py allows 16 s.
QUIT_LIMIT_S = 16.0
RECORDING_QUESTION_TITLE = "Recording in progress"


def recording_files(folder):
    try:
        return sorted(n for n in os.listdir(folder) if n.endswith(".ts"))
    except FileNotFoundError:
        return []


def wait_logged(app, pattern, timeout):
    """The first line matching `pattern` anywhere in the log, waited for: the recorder starts
    with the program, so its lines may come before or after the screens'."""
    def found():
        if not app.alive():
            raise DriverError(f"the program ended (status {app.proc.returncode}) before /{pattern}/")
        return app.logged(pattern)
    return wait_for(f"/{pattern}/ in {app.log_path}", found, timeout)


def wait_for_growth(path, past, what, timeout=30):
    """Waits until the file at `path` holds more than `past` bytes; returns its size."""
    return wait_for(f"{what}: {os.path.basename(path)} growing past {past} B",
                    lambda: os.path.exists(path) and os.path.getsize(path) > past and os.path.getsize(path), timeout)


def book_recording(s, standins, title, seconds):
    """What the program keeps for a booking of the first channel from now on, as it writes
    one: the key's name in the keychain's list of names, then the stream address under the
    booking's key, then the row, its address left out. Answers the row."""
    now = int(time.time())
    playlist_id, = db_rows(s, "SELECT id FROM playlists WHERE name = ?", ("E2E panel",))[0]
    channel_id = "1000"
    url = f"{standins['xtream'].rstrip('/')}/live/{standins['user']}/{standins['password']}/{channel_id}.ts"
    key = f"pc_recording_url_{now}"
    names_key = "zelvoview.secure_store.key_names"
    names = json.loads(s.secret_lookup(names_key) or "[]")
    s.secret_store(names_key, json.dumps(sorted(set(names) | {key}), separators=(",", ":")))
    s.secret_store(key, url)
    row = {"id": now, "title": title, "url": "", "startAtMs": now * 1000, "durationMs": seconds * 1000,
           "channelId": channel_id, "playlistId": playlist_id}
    s.seed_prefs({"pc_recording_schedules": json.dumps([row], separators=(",", ":"))})
    return row


def quit_through_question(app, what, booking):
    """The window's close button asks whether to stop the recording; Close (one step right
    of the focused Stay) is accepted by keys and the program ends well within the quit
    sequence's limit, the recorder's step finished rather than abandoned."""
    app.close_button()
    app.wait_log(r"quit: close button$", 10)
    title = app.wait_screen("exitDialog", 15)
    # Stay takes the focus as the dialog opens, before its SCREEN line.
    wait_for(f"{what}: the focus on Stay", lambda: focus_name(app) == "stayButton", 10)
    if not app.alive():
        raise DriverError(f"{what}: the program ended before the question was answered")
    app.screenshot(f"{what}-question")
    if title != RECORDING_QUESTION_TITLE:
        raise DriverError(f"{what}: the close button's question is {title!r}, not the recording's")
    app.keys("Right", pause=0.1)
    app.wait_log(r"FOCUS closeButton$", 10)
    began = time.monotonic()
    app.keys("Return", pause=0)
    status = app.wait_exit(30)
    took = time.monotonic() - began
    print(f"{what}: exit status {status} {took:.1f} s after Close")
    if status != 0:
        raise DriverError(f"{what}: the program ended with status {status}")
    if took > QUIT_LIMIT_S:
        raise DriverError(f"{what}: the program ended {took:.1f} s after Close, past the quit sequence's {QUIT_LIMIT_S} s")
    stuck = app.logged(r"DesktopExit: recorder (did not finish|failed)")
    if stuck:
        raise DriverError(f"{what}: {stuck.group(0)}")
    ended = app.last_log(rf"PC-REC: {booking}: done — (\w+)")
    if ended != "saved":
        raise DriverError(f"{what}: the quit ended the capture as {ended!r}, not saved")


def packet_counts(path):
    """How many video and audio packets the file holds, by ffprobe."""
    probe = subprocess.run(["ffprobe", "-v", "error", "-count_packets", "-show_entries",
                            "stream=codec_type,nb_read_packets", "-of", "json", path],
                           capture_output=True, text=True, timeout=120)
    counts = {s["codec_type"]: int(s["nb_read_packets"]) for s in json.loads(probe.stdout or "{}").get("streams", [])}
    return counts.get("video", 0), counts.get("audio", 0)


def decode_check(path):
    """What is wrong with the file as a recording ("" when nothing). A quit cuts a live stream
    at any byte, so each stream's last packet may be cut short; everything before those must
    decode without a single message from ffmpeg, and the whole file must decode, to its last
    picture, without failing."""
    video, audio = packet_counts(path)
    head = path + ".head.ts"
    try:
        copy = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", path, "-map", "0", "-c", "copy",
                               "-frames:v", str(video - 1), "-frames:a", str(audio - 1), head],
                              capture_output=True, text=True, timeout=120)
        if copy.returncode != 0 or copy.stderr.strip():
            return f"ffmpeg cannot read the packets: {copy.stderr.strip()}"
        strict = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", head, "-f", "null", "-"],
                                capture_output=True, text=True, timeout=120)
        if strict.returncode != 0 or strict.stderr.strip():
            return f"ffmpeg reports errors before the last packets: {strict.stderr.strip()}"
    finally:
        if os.path.exists(head):
            os.remove(head)
    whole = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-progress", "pipe:1", "-nostats", "-i", path,
                            "-f", "null", "-"], capture_output=True, text=True, timeout=120)
    if whole.returncode != 0:
        return f"ffmpeg ended with status {whole.returncode}: {whole.stderr.strip()}"
    frames = [int(line[len("frame="):]) for line in whole.stdout.splitlines() if line.startswith("frame=")]
    if not frames or frames[-1] != video:
        return f"ffmpeg decoded {frames[-1] if frames else 0} of the file's {video} pictures"
    if whole.stderr.strip():
        print(f"{os.path.basename(path)}: {video} pictures decoded; about the cut last packets: {whole.stderr.strip()}")
    return ""


def stop_through_order(app, standins, booking, path):
    """The running booking is taken on as the active recording (by the shell's recording bar
    on Home, or by the Live tab): once the Live tab shows, a heartbeat carries its title. The
    maker's service then answers that recordings are to stop on every line: within 10 s the file
    stops growing and the booking is over."""
    app.keys("Right", "Right", "Return", pause=0.4)
    app.wait_screen("live", 30)
    app.wait_first_frame("live")
    beat = wait_service_call(standins, "heartbeat", lambda b: b.get("recording") == "Channel One", 60)["body"]
    print(f"the heartbeat once the booking was taken on: {beat}")
    app.screenshot("live-recording")

    standins.set_service_answer("recording-orders", {"stop": True, "lines": []})
    ordered = time.monotonic()
    wait_logged(app, r"RECORDING: stop ordered for 0 line\(s\) — finalising 1 of 1", 15)
    wait_logged(app, rf"PC-REC: {booking}: done — saved", 15)
    # Settled: the size holds for three seconds on end, and began to within 10 s of the order.
    size, held = os.path.getsize(path), time.monotonic()
    while time.monotonic() - held < 3:
        time.sleep(0.25)
        now = os.path.getsize(path)
        if now != size:
            size, held = now, time.monotonic()
    if held - ordered > 10:
        raise DriverError(f"the file grew for {held - ordered:.1f} s after the stop order, past 10 s")
    print(f"stop order: {size} B, still {held - ordered:.1f} s after the order")


def recorder(ctx):
    """A booking records in the whole program. A new user adds the stand-in panel, then a
    booking of its first channel from now for 2 minutes is stored as the program stores one
    (the row in the preferences, its stream address in the keyring). The next start records it
    at once into ~/Videos/ZelvoView, the file growing; the window's close button asks whether
    to stop the recording, and Close ends the program in time with a file ffmpeg decodes to its
    end. Started again at once, the recording continues the same file from the size it had; the
    shell takes it on and another device's stop order through the maker's service ends it."""
    with Session("recorder", ctx.artefacts) as s, Standins(ctx.standins, s.artefacts) as standins:
        service = {"ZV_SERVICE_BASE": standins["service"]}
        app = s.start(ctx.zelvoview, env=service)
        acknowledge_disclaimer(app)
        app.wait_screen("onboarding", 60)
        reach_shell_with_line(app, standins, shots=False)
        app.stop()

        row = book_recording(s, standins, "Channel One", 120)
        booking = f"#{row['id']}"
        folder = os.path.join(s.home, "Videos", "ZelvoView")
        stamp = time.strftime("%Y-%m-%d_%H%M", time.localtime(row["id"]))
        path = os.path.join(folder, f"Channel One_{stamp}.ts")

        first = s.start(ctx.zelvoview, env={**service, "QT_LOGGING_RULES": RECORDER_LOG_RULES})
        first.wait_screen("shell", 60)
        wait_logged(first, rf"PC-REC: late start for {booking}, window still open", 60)
        wait_logged(first, rf'PC-REC: {booking}: recording "Channel One"', 30)
        wait_for_requests(standins, row["channelId"], 1)
        size = 0
        for _ in range(3):
            size = wait_for_growth(path, size, "the first run")
        if recording_files(folder) != [os.path.basename(path)]:
            raise DriverError(f"expected the one file {path}: {recording_files(folder)}")
        first.screenshot("recording")
        quit_through_question(first, "first-run", booking)

        kept = os.path.getsize(path)
        if kept < size:
            raise DriverError(f"the file shrank at the quit: {kept} B after {size} B")
        with open(standins["patternLive"], "rb") as f:
            source = f.read()
        with open(path, "rb") as f:
            recorded = f.read()
        # One connection, from the channel's first byte: the file is what the stand-in sent.
        if not source.startswith(recorded):
            raise DriverError(f"the {kept} B recorded are not the first bytes the channel sent")
        wrong = decode_check(path)
        if wrong:
            raise DriverError(f"the recording does not decode to its end: {wrong}")
        if s.read_prefs().get("pc_recording_schedules") is None:
            raise DriverError("the booking's row was not kept at the quit")

        second = s.start(ctx.zelvoview, env={**service, "QT_LOGGING_RULES": RECORDER_LOG_RULES})
        second.wait_screen("shell", 60)
        second.wait_first_frame("shell")
        continued = wait_logged(second, rf"PC-REC: {booking}: continuing (\d+) B already in part 1$", 60)
        if int(continued.group(1)) != kept:
            raise DriverError(f"the second run continues from {continued.group(1)} B, not the {kept} B the file had")
        wait_for_growth(path, kept, "the second run")
        if recording_files(folder) != [os.path.basename(path)]:
            raise DriverError(f"the second run did not continue the one file: {recording_files(folder)}")
        second.screenshot("second-run")
        stop_through_order(second, standins, booking, path)
        second.stop()
        if s.read_prefs().get("pc_recording_schedules") not in (None, "[]"):
            raise DriverError(f"the ordered stop left the booking: {s.read_prefs().get('pc_recording_schedules')}")
        with open(path, "rb") as f:
            both = f.read()
        print(f"recorder: {kept} B after the first run, {len(both)} B after the second")
        # The first run's bytes untouched, then the new connection's from the channel's start.
        if not both.startswith(recorded) or not source.startswith(both[kept:]):
            raise DriverError("the second run did not append the channel's bytes to the first run's")
        # What the second run captured until the stop order, on its own, decodes to its end.
        second_part = os.path.join(s.artefacts, "second-run.ts")
        with open(second_part, "wb") as f:
            f.write(both[kept:])
        wrong = decode_check(second_part)
        if wrong:
            raise DriverError(f"the recording stopped by the order does not decode to its end: {wrong}")
        # The join restarts the stand-in's clock, so only the report shows ffmpeg's view of it.
        whole = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "null", "-"],
                               capture_output=True, text=True, timeout=120)
        print(f"the whole recording through ffmpeg: status {whole.returncode}, {whole.stderr.strip() or 'no errors'}")

        leaks = [p for p in files_holding(s.home, standins["password"]) if not p.startswith(os.path.join(s.data_home, "keyrings"))]
        if leaks:
            raise DriverError(f"the panel's password is written in files under HOME: {leaks}")


def ffprobe_seconds(path):
    probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "json", path],
                           capture_output=True, text=True, timeout=60)
    return float(json.loads(probe.stdout or "{}").get("format", {}).get("duration", 0) or 0)


PASSING_FOCUS = ("navigatorStack", "tabStack")


def settle_focus(app, moves, quiet=0.2, limit=3):
    """Waits until a key's focus move has come to rest: one key may pass the focus through a
    page stack or a list to its own item, and judging (or pressing on) on the way sends the next
    key somewhere else on a busy machine. At rest means no new move for `quiet` seconds and no
    page stack holding it."""
    deadline = time.monotonic() + limit
    seen = moves()
    while time.monotonic() < deadline:
        time.sleep(quiet)
        now = moves()
        if now == seen and focus_name(app) not in PASSING_FOCUS:
            return
        seen = now


def focus_moves(app):
    """How many focus moves the log holds so far."""
    return len([x for x in app.log_lines() if " FOCUS " in x or x.startswith("FOCUS ")])


def step_focus(app, keys, accept, what):
    """Presses `keys` one at a time, each once the focus it moved has been logged, until the
    focused name passes `accept`; raises when it never does."""
    def moves():
        return focus_moves(app)
    for key in keys:
        if accept(focus_name(app) or ""):
            return
        before = moves()
        app.keys(key, pause=0)
        try:
            wait_for(f"{what}: the focus moved by {key}", lambda: moves() > before, 3)
        except DriverError:
            pass  # a key at an edge moves nothing
        settle_focus(app, moves)
    if not accept(focus_name(app) or ""):
        raise DriverError(f"{what}: the focus is on {focus_name(app)!r}")


def name_of(notice):
    """The channel's name at the end of a notice such as "Recording started · News"."""
    return notice.split(" · ", 1)[-1]


def open_live_recordings(app):
    """From the Live tab's body: up to the header, along it to the Recordings chip, OK."""
    step_focus(app, ["Up"] * 12, lambda n: n.startswith("liveChip"), "up to the Live header")
    step_focus(app, ["Left"] * 6, lambda n: n == "liveChip0", "along the header to All channels")
    step_focus(app, ["Right"] * 6, lambda n: n == "liveChip3", "along the header to Recordings")
    app.keys("Return", pause=0.5)


def recordings(ctx):
    """Recording as a new user meets it, by keys at 1920 x 1080. The line is added and the Live
    tab's second category previews its first channel; the pane's record button asks, OK
    records, and about 20 s later the button again stops it ("Recording stopped · <name>"),
    leaving one file whose length ffprobe reads as 20 ± 3 s. The channel sheet's "Schedule
    recording" books the next hour. The header's Recordings chip lists the booking under
    "Scheduled" and the file below it; OK on the file plays it full screen, and Back returns
    the focus to it."""
    with Session("recordings", ctx.artefacts) as s, Standins(ctx.standins, s.artefacts) as standins:
        app = s.start(ctx.zelvoview, env={"QT_LOGGING_RULES": "zv.ui.info=true;zv.fonts.info=true"})
        acknowledge_disclaimer(app)
        app.wait_screen("onboarding", 60)
        chosen = preview_second_category(app, standins, shots=False)

        # Right from the row to the pane's actions, along them to Record.
        press_until_focus(app, ["Right"] * 8, "recordAction", "along the preview's actions to Record", pause=0.4)
        app.keys("Return")
        title = app.wait_screen("liveRecordConfirm", 15)
        wait_for("the question's action focused", lambda: focus_name(app) == "actionButton", 10)
        app.screenshot("record-question")
        app.keys("Return")
        started = app.wait_screen("snack", 30)
        if not started.startswith("Recording started · "):
            raise DriverError(f"the notice after recording is {started!r}")
        began = time.monotonic()
        folder = os.path.join(s.home, "Videos", "ZelvoView")
        files = wait_for("one recording file", lambda: recording_files(folder), 20)
        app.screenshot("recording")
        time.sleep(max(0.0, 20 - (time.monotonic() - began)))
        wait_for("the focus back on Record", lambda: focus_name(app) == "recordAction", 10)
        app.keys("Return")
        stopped = app.wait_screen("snack", 20)
        if stopped != f"Recording stopped · {name_of(started)}":
            raise DriverError(f"the notice after stopping is {stopped!r} (the start said {started!r})")
        print(f"recordings: asked {title!r}; {started!r}, then {stopped!r}")
        app.screenshot("stopped")

        path = os.path.join(folder, files[0])
        seconds = ffprobe_seconds(path)
        print(f"recordings: {files[0]} lasts {seconds:.1f} s")
        if recording_files(folder) != files or abs(seconds - 20) > 3:
            raise DriverError(f"expected one file of 20 ± 3 s: {recording_files(folder)}, {seconds:.1f} s")

        # The channel's sheet, from its row left of the pane: "Schedule recording" books an hour.
        step_focus(app, ["Left"] * 6, lambda n: n == "channelRow", "back to the channel's row")
        app.keys("Menu")
        app.wait_screen("channelContextSheet", 10)
        time.sleep(0.5)
        # Add to favourites has the focus; Schedule recording is the next row.
        app.keys("Down", "Return", pause=0.4)
        app.wait_screen("scheduleSheet", 15)
        wait_for("the start's plus focused", lambda: focus_name(app) == "startStepperPlus", 10)
        step_focus(app, ["Down"] * 4 + ["Right"] * 6, lambda n: n == "lengthChip:60", "to the 1h chip")
        app.keys("Return", pause=0.4)
        step_focus(app, ["Down"] * 8, lambda n: n == "scheduleButton", "down to Schedule")
        app.screenshot("schedule-sheet")
        app.keys("Return")
        booked = app.wait_screen("snack", 20)
        if booked != f"Scheduled · {name_of(started)}":
            raise DriverError(f"the notice after booking is {booked!r}")
        # The focus comes back to the row once the sheet has finished closing.
        wait_for("the focus back on the channel's row", lambda: focus_name(app) == "channelRow", 15)

        # The header's Recordings chip: the booking under "Scheduled", then the file, which plays.
        open_live_recordings(app)
        step_focus(app, ["Down"] * 6, lambda n: n == "scheduledRow:0", "down to the booking")
        app.screenshot("recordings-scheduled")
        step_focus(app, ["Down"] * 6, lambda n: n == "recordings-first-row", "down to the recording")
        app.screenshot("recordings-list")
        app.keys("Return")
        app.wait_screen("player", 30)
        app.wait_first_frame("player")
        wait_for_picture(app, "recording-playing", whole=True)
        app.keys("Escape", pause=1.0)
        wait_for("the focus back on the recording", lambda: focus_name(app) == "recordings-first-row", 10)
        time.sleep(1)
        app.screenshot("back-from-player")
        if focus_name(app) != "recordings-first-row":
            raise DriverError(f"after the player the focus went on to {focus_name(app)!r}")
        app.stop()
        rows = json.loads(s.read_prefs().get("pc_recording_schedules") or "[]")
        if len(rows) != 1 or rows[0].get("durationMs") != 3_600_000:
            raise DriverError(f"expected one booking of an hour: {rows}")


def multi_view(ctx):
    """Two channels side by side, as a new user meets them, by keys and one click, on a line of
    two connections. Channel 1 plays full screen from the Live tab; the controls' grid button
    opens multi-view on it, the player's stream closing first; the add button's picker gives
    the second category's second channel (green) for the right pane. A click on the left pane
    moves the sound to it; Escape brings channel 1 back full screen with one new request. The
    line never carries more than two streams."""
    with Session("multi_view", ctx.artefacts) as s, \
            Standins(ctx.standins, s.artefacts, env={"ZV_STANDINS_MAX_CONNECTIONS": "2"}) as standins:
        app = s.start(ctx.zelvoview, env={"QT_LOGGING_RULES": "zv.ui.info=true;zv.fonts.info=true"})
        acknowledge_disclaimer(app)
        app.wait_screen("onboarding", 60)
        first = preview_second_category(app, standins, shots=False)
        second = SECOND_CATEGORY[SECOND_CATEGORY.index(first) + 1]
        app.keys("Return")
        app.wait_screen("player", 30)
        app.wait_first_frame("player")
        wait_for_picture(app, "1-player", whole=True)
        played = stream_log(standins)[first]["requests"]

        # The controls come with a key, on play/pause; along the row to the grid button.
        app.keys("Right", pause=0.5)
        step_focus(app, ["Right"] * 12, lambda n: n == "multiViewButton", "along the controls to multi-view")
        app.screenshot("2-multi-view-button")
        app.keys("Return")
        app.wait_screen("multiView", 20)
        wait_for_requests(standins, first, played + 1, timeout=20)

        # No control has the focus; an arrow gives it to the exit button, Right goes on to the
        # add button, whose picker lists the line's groups.
        app.keys("Down", pause=0.5)
        step_focus(app, ["Right"] * 6, lambda n: n == "multiViewAddButton", "to the add button")
        app.keys("Return")
        wait_for("the sheet's first channel focused", lambda: focus_name(app) == "secondChannelRow0", 15)
        app.screenshot("3-picker-opened")
        # Up past the search field to the group selector.
        step_focus(app, ["Up"] * 3, lambda n: n == "secondChannelGroupSelector", "up to the group selector")
        app.keys("Return", pause=0.5)
        # Recently watched, all channels (no favourites yet), then the categories: the second one.
        step_focus(app, ["Down"] * 6, lambda n: n == "secondChannelGroupRow3", "down to the second category")
        app.keys("Return", pause=0.5)
        step_focus(app, ["Down"] * 2, lambda n: n == "secondChannelRow1", "down to its second channel")
        app.screenshot("3-picker")
        app.keys("Return")
        wait_for_requests(standins, second, 1, timeout=20)
        # The add button has gone; its focus went on to the right pane's change button.
        wait_for("the focus on the change button", lambda: focus_name(app) == "multiViewChange", 10)

        w, h = s.width, s.height
        both = lambda f: (red_over_blue(f, 0, w // 2, 0, h)["red"] > 200  # noqa: E731
                          and red_over_blue(f, 0, w // 2, 0, h)["blue"] > 200
                          and colour_share(f, w // 2 + 20, w - 20, h // 3, 2 * h // 3, "green") > 0.8)
        wait_for_frame(app, "4-two-panes", both, timeout=30)
        app.wait_log(r"MULTIVIEW sound on pane 1$", 10)
        log = stream_log(standins)
        if log[first]["maxActive"] != 1 or most_streams_open(standins) > 2:
            raise DriverError(f"the player's stream was still open beside the panes': {stream_figures(standins)}")

        # The click moves the sound (and the speaker with waves) to the left pane.
        app.click(w // 4, h // 2)
        app.wait_log(r"MULTIVIEW sound on pane 0$", 10)
        time.sleep(0.5)
        app.screenshot("5-sound-left")

        # Back: channel 1 full screen again, from one new request.
        before = stream_log(standins)[first]["requests"]
        app.keys("Escape")
        wait_for_requests(standins, first, before + 1, timeout=20)
        wait_for_picture(app, "6-back-full-screen", whole=True)
        time.sleep(2)
        log = stream_log(standins)
        if log[first]["requests"] != before + 1 or most_streams_open(standins) > 2:
            raise DriverError(f"coming back asked for more than one stream: {stream_figures(standins)}")
        print(f"multi_view: streams {stream_figures(standins)}")
        app.stop()


def dark_red_share(frame, top, bottom, step=4):
    """The share of sampled pixels between the rows that are the recording chip's dark red."""
    hits = total = 0
    for y in range(top, bottom, step):
        for x in range(0, frame.width, step):
            total += 1
            r, g, b = frame.pixel(x, y)
            hits += 1 if 40 <= r <= 90 and g < 40 and b < 45 and r > g + 20 else 0
    return hits / total if total else 0.0


def play_green_channel(app, standins, s):
    """From the onboarding form to the full-screen player on the Live tab's second category's
    second channel, whose stream is the plain green one, showing. Returns the test of a frame
    that shows that picture."""
    preview_second_category(app, standins, shots=False)
    # The second row previews, then plays full screen.
    app.keys("Down", pause=0.6)
    app.keys("Return")
    wait_for_requests(standins, SECOND_CATEGORY[1], 1, timeout=20)
    app.keys("Return")
    app.wait_screen("player", 30)
    app.wait_first_frame("player")
    w, h = s.width, s.height
    green = lambda f: colour_share(f, w // 4, 3 * w // 4, h // 3, 2 * h // 3, "green") > 0.9  # noqa: E731
    wait_for_frame(app, "playing", green)
    return green


def player_recording(ctx):
    """Recording from the full-screen player, as a new user meets it. The second channel of the
    Live tab's second category plays full screen; the bottom bar's record button records it and
    the player goes on from the recording. About 20 s later Back leaves the player and Home is
    picked: the red chip along the bottom reads about "00:20" there too. OK on the chip opens its
    sheet, whose Stop recording stops it ("Recording stopped · <name>") and the bar goes; the
    Recordings screen lists one file as long as the recording ran."""
    with Session("player_recording", ctx.artefacts) as s, Standins(ctx.standins, s.artefacts) as standins:
        app = s.start(ctx.zelvoview, env={"QT_LOGGING_RULES": "zv.ui.info=true;zv.fonts.info=true"})
        acknowledge_disclaimer(app)
        app.wait_screen("onboarding", 60)
        green = play_green_channel(app, standins, s)
        w, h = s.width, s.height

        # The bars, then along the bottom bar to Record.
        app.keys("Right", pause=0.5)
        try:
            step_focus(app, ["Right"] * 12, lambda n: n == "recordButton", "along the bottom bar to Record")
        except DriverError:
            step_focus(app, ["Left"] * 12, lambda n: n == "recordButton", "back along the bottom bar to Record")
        app.screenshot("record-button")
        app.keys("Return")
        started = app.wait_screen("snack", 30)
        if not started.startswith("Recording started · "):
            raise DriverError(f"the notice after recording is {started!r}")
        began = time.monotonic()
        name = name_of(started)
        folder = os.path.join(s.home, "Videos", "ZelvoView")
        files = wait_for("one recording file", lambda: recording_files(folder), 20)
        wait_for_frame(app, "playing-the-recording", green)
        # The way to the chip takes some seconds of its own.
        time.sleep(max(0.0, 16 - (time.monotonic() - began)))

        # Back leaves the player (a first Back may only hide the bars) to the channel's row,
        # further Backs reach Home.
        step_focus(app, ["Escape"] * 3, lambda n: n == "channelRow", "out of the player")
        step_focus(app, ["Escape"] * 3, lambda n: n in ("tab0", "homeTab"), "back to Home")
        app.wait_screen("home", 20)
        wait_for_frame(app, "home-with-chip", lambda f: dark_red_share(f, h - 50, h - 8) > 0.02, timeout=10)
        # The chip's sheet heads with the running time as the chip showed it.
        step_focus(app, ["Down"] * 20, lambda n: n == "recordingChip", "down to the recording chip")
        app.screenshot("chip-focused")
        app.keys("Return")
        chip = app.wait_screen("recordingChip", 15)
        elapsed = time.monotonic() - began
        heading = app.wait_screen("recordingBarSheet", 15)
        seconds_shown = clock_seconds(chip.rsplit(" · ", 1)[-1])
        print(f"player_recording: the chip read {chip!r} after {elapsed:.1f} s; the sheet {heading!r}")
        if chip != f"{name} · {chip.rsplit(' · ', 1)[-1]}" or abs(seconds_shown - elapsed) > 4:
            raise DriverError(f"the chip read {chip!r} after {elapsed:.1f} s of {name}")
        if heading != f"Recording now · {name}":
            raise DriverError(f"the chip's sheet is headed {heading!r}")
        # Record-now: Watch has the focus, Stop recording is the next entry.
        step_focus(app, ["Down"] * 2, lambda n: n == "recordingSheetStop", "to Stop recording")
        app.screenshot("chip-sheet")
        app.keys("Return")
        stopped = app.wait_screen("snack", 20)
        ran = time.monotonic() - began
        if stopped != f"Recording stopped · {name}":
            raise DriverError(f"the notice after stopping is {stopped!r} (the start said {started!r})")
        wait_for_frame(app, "bar-gone", lambda f: dark_red_share(f, h - 50, h - 8) < 0.002, timeout=10)

        # The Live tab's Recordings lists the one file.
        step_focus(app, ["Up"] * 12, lambda n: n.startswith("tab") or n.endswith("Tab"), "up to the tabs")
        step_focus(app, ["Right"] * 3, lambda n: n in ("tab1", "liveTab"), "along the tabs to Live")
        app.keys("Return", pause=0.5)
        app.wait_screen("live", 20)
        # Down to the header's playlist switcher, along the header to the Recordings chip.
        step_focus(app, ["Down"], lambda n: n != "tab1", "down into the Live header")
        step_focus(app, ["Right"] * 6, lambda n: n == "liveChip3", "along the header to Recordings")
        app.keys("Return", pause=0.5)
        step_focus(app, ["Down"] * 6, lambda n: n == "recordings-first-row", "down to the recording")
        app.screenshot("recordings-list")
        path = os.path.join(folder, files[0])
        seconds = ffprobe_seconds(path)
        print(f"player_recording: {files[0]} lasts {seconds:.1f} s, stopped {ran:.1f} s after the start notice")
        # The stop's moment depends on how fast the keys travel on a busy machine: the file
        # must last as long as the recording ran, and at least the wait before the way out.
        if recording_files(folder) != files or seconds < 15 or abs(seconds - ran) > 3:
            raise DriverError(f"expected one file of {ran:.1f} ± 3 s: {recording_files(folder)}, {seconds:.1f} s")
        app.stop()


def casting(ctx):
    """Casting, as a new user meets it, in a network namespace of the run's own: the stand-in
    panel serves on 192.0.2.2 (not loopback, so its channels may be cast) and python3-zeroconf
    publishes the stand-ins' fake receiver as "Living Room". A channel plays full screen; the top
    bar's cast button opens the sheet, which lists the receiver; OK on it casts the channel: the
    casting screen shows and the receiver is sent LOAD; the shell's top bar announces "Casting ·
    Living Room"; Escape stops casting (STOP to the receiver) and leaves the player."""
    with casting_session("casting", ctx) as (s, standins, cast_log):
        app = s.start(ctx.zelvoview, env={"QT_LOGGING_RULES": "zv.ui.info=true;zv.cast.info=true"})
        acknowledge_disclaimer(app)
        app.wait_screen("onboarding", 60)
        play_green_channel(app, standins, s)
        media = cast_to_living_room(app, cast_log)
        print(f"casting: LOAD {media['contentType']} {media['streamType']} {media['contentId']}")
        if media["streamType"] != "LIVE" or "192.0.2.2" not in media["contentId"]:
            raise DriverError(f"the receiver was sent {media!r}")

        # Escape on the casting screen stops casting and leaves the player.
        app.keys("Escape")
        wait_for("the receiver's STOP", lambda: received(cast_log, "STOP"), 15)
        step_focus(app, ["Escape"] * 2, lambda n: n == "channelRow", "back to the channel's row")
        app.screenshot("after-casting")
        app.stop()


@contextlib.contextmanager
def casting_session(name, ctx, env=None):
    """A session inside the run's network namespace with the stand-ins on 192.0.2.2 (not
    loopback, so their channels may be cast) and their fake receiver published as "Living
    Room"; yields the session, the stand-ins and the receiver's log."""
    if os.environ.get("ZV_IN_NETWORK_NAMESPACE") != "1":
        raise DriverError(f"the {name} run belongs inside tests/support/in_network_namespace.sh")
    with Session(name, ctx.artefacts) as s:
        cast_log = os.path.join(s.artefacts, "receiver.jsonl")
        env = {"ZV_STAND_IN_HOST": "192.0.2.2", "ZV_STANDINS_CAST_LOG": cast_log, **(env or {})}
        with Standins(ctx.standins, s.artefacts, env=env) as standins, \
                Publisher(s.artefacts, "Living Room", standins["castPort"]):
            yield s, standins, cast_log


def cast_to_living_room(app, cast_log):
    """From the full-screen player: through the bars to the top bar's cast button, the sheet
    lists the receiver, OK on it casts; the top bar and the casting screen announce it. Returns
    the media of the receiver's first LOAD."""
    app.keys("Right", pause=0.5)
    step_focus(app, ["Tab"] * 24, lambda n: n == "castButton", "to the cast button")
    app.screenshot("cast-button")
    app.keys("Return")
    found = app.wait_screen("castReceivers", 20)
    if found != "Living Room":
        raise DriverError(f"the sheet listed {found!r}, not the one receiver published")
    step_focus(app, ["Down"] * 3, lambda n: n == "castReceiver_0", "down to Living Room")
    app.screenshot("cast-sheet")
    app.keys("Return")
    # The shell's top bar announces the receiver as the load succeeds, before the player shows
    # its casting screen.
    nav = app.wait_screen("castNav", 45)
    if nav != "Casting · Living Room":
        raise DriverError(f"the top bar's cast button reads {nav!r}")
    heading = app.wait_screen("casting", 15)
    if heading != "Casting to Living Room":
        raise DriverError(f"the casting screen reads {heading!r}")
    app.screenshot("casting")
    loads = wait_for("the receiver's LOAD", lambda: received(cast_log, "LOAD"), 15)
    return loads[0]["payload"]["media"]


# The namespace's own addresses: a URL on one of them is served by this computer.
NAMESPACE_ADDRESSES = ("127.0.0.1", "192.0.2.2")


def casting_relay(ctx):
    """Casting through the relay, as a new user meets it, in the namespace of the casting run.
    From the shell, Settings, Network by keys, where OK on the Cast relay switch turns it on
    (stored as "cast_relay_enabled"). Back to the Live tab, the second category's first channel
    (the pattern) plays full screen and is cast to "Living Room": the receiver is sent a LOAD of
    a "/live.m3u8" URL on this computer as a BUFFERED stream from 0 s, and fetches that
    playlist, the media playlist and two segments (each 200); ffprobe of the URL, from the
    receiver's address, reads the pattern channel's H.264 320x240. Escape stops casting."""
    # The channels at twice their rate: the relay's first segments (after those it drops while
    # the stream settles) then come in a few seconds whatever the load.
    env = {"ZV_STANDINS_CAST_FETCH": "1", "ZV_STANDINS_LIVE_PACE": "2"}
    with casting_session("casting_relay", ctx, env=env) as (s, standins, cast_log):
        app = fresh_shell(ctx, s, standins, env={"QT_LOGGING_RULES": "zv.ui.info=true;zv.cast.info=true"})
        open_settings(app)
        step_focus(app, ["Down"] * 12, lambda n: n == "settingsNetworkRow", "down to Network")
        app.keys("Return")
        app.wait_screen("connectionSection", 10)
        step_focus(app, ["Down"] * 8, lambda n: n == "castRelayRow", "down to the Cast relay switch")
        app.keys("Return")
        wait_for("the relay switched on", lambda: s.read_prefs().get("cast_relay_enabled") is True, 10)
        app.screenshot("relay-on")
        step_focus(app, ["Escape"] * 3, lambda n: n == "settingsButton", "out of the settings")
        step_focus(app, ["Left"] * 10, lambda n: n in ("tab1", "liveTab"), "along the bar to Live")
        app.keys("Return", pause=0.4)
        stream = preview_second_category_from_live(app, standins, shots=False)
        app.keys("Return")
        app.wait_screen("player", 30)
        app.wait_first_frame("player")

        media = cast_to_living_room(app, cast_log)
        url = media["contentId"]
        print(f"casting_relay: stream {stream}: LOAD {media['contentType']} {media['streamType']} {url}")
        parsed = urllib.parse.urlsplit(url)
        if parsed.path != "/live.m3u8" or parsed.hostname not in NAMESPACE_ADDRESSES \
                or media["streamType"] != "BUFFERED":
            raise DriverError(f"the receiver was sent {media!r}, not the relay's playlist")
        if received(cast_log, "LOAD")[0]["payload"].get("currentTime") != 0:
            raise DriverError(f"the relayed LOAD starts at {received(cast_log, 'LOAD')[0]['payload'].get('currentTime')!r}")

        def fetched():
            f = fetches(cast_log)
            return f if len(f) >= 4 else None
        got = wait_for("the receiver's fetches", fetched, 30)
        print("casting_relay: fetched " + ", ".join(f"{f['fetch']} {f['status']} {f['bytes']}" for f in got))
        paths = [urllib.parse.urlsplit(f["fetch"]).path for f in got[:4]]
        if paths[:2] != ["/live.m3u8", "/media.m3u8"] or not all(p.endswith(".ts") for p in paths[2:]) \
                or any(f["status"] != 200 or f["bytes"] <= 0 for f in got[:4]):
            raise DriverError(f"the receiver fetched {got!r}")

        probe = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                "stream=codec_name,width,height", "-of", "json", url],
                               capture_output=True, text=True, timeout=60)
        streams = json.loads(probe.stdout or "{}").get("streams", [])
        print(f"casting_relay: ffprobe {streams} {probe.stderr.strip()}")
        if streams[:1] != [{"codec_name": "h264", "width": 320, "height": 240}]:
            raise DriverError(f"ffprobe of {url} read {streams!r}: {probe.stderr.strip()}")

        app.keys("Escape")
        wait_for("the receiver's STOP", lambda: received(cast_log, "STOP"), 15)
        app.screenshot("after-casting")
        app.stop()


class Publisher:
    """python3-zeroconf publishing one Cast receiver on 127.0.0.1 until the run ends."""

    def __init__(self, artefacts, name, port):
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "publish_cast_receivers.py")
        self._log = open(os.path.join(artefacts, "publisher.log"), "w+")
        self.proc = subprocess.Popen(["/usr/bin/python3", script, "--receiver", name, "127.0.0.1", str(port),
                                      f"fn={name}", "md=Chromecast"], stdout=self._log, stderr=subprocess.STDOUT)

    def __enter__(self):
        def ready():
            self._log.seek(0)
            return "ready" in self._log.read().split()
        wait_for("the receiver's publishing", lambda: ready() or self.proc.poll() is not None, 30)
        if self.proc.poll() is not None:
            raise DriverError("the publisher ended before it was ready")
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        self._log.close()


def receiver_log(log_path):
    """The fake receiver's log lines, oldest first."""
    try:
        with open(log_path) as f:
            return [json.loads(line) for line in f if line.strip()]
    except FileNotFoundError:
        return []


def received(log_path, message_type):
    """The messages of `message_type` the fake receiver logged, oldest first."""
    return [m for m in receiver_log(log_path)
            if isinstance(m.get("payload"), dict) and m["payload"].get("type") == message_type]


def fetches(log_path):
    """What the fake receiver fetched for its LOADs ({"fetch", "status", "bytes"}), oldest first."""
    return [m for m in receiver_log(log_path) if "fetch" in m]


def clock_seconds(text):
    """ "01:02" → 62, "1:01:05" → 3665."""
    total = 0
    for part in text.strip().split(":"):
        total = total * 60 + int(part)
    return total


def service_calls_of(standins, path, device):
    """The calls to `path` that `device` made, oldest first."""
    return [c for c in standins.service_calls(path) if device in (c["body"].get("device_id"), c["query"].get("device_id"))]


def wait_calls_of(standins, path, device, accept, after=0, timeout=30):
    """The first call to `path` by `device`, past the first `after` of them, that `accept`s
    ({path, status, query, body, answer})."""
    def found():
        return next((c for c in service_calls_of(standins, path, device)[after:] if accept(c)), None)
    try:
        return wait_for(f"a fitting call to {path} from {device}", found, timeout)
    except DriverError as e:
        raise DriverError(f"{e}; the last ones: {service_calls_of(standins, path, device)[after:][-3:]}") from None


def device_id_of(s):
    """The device id the program keeps in the session's keyring."""
    return wait_for("the device id in the keyring", lambda: s.secret_lookup("zelvoview_device_id"), 30)


def name_this_device(app, standins, device, name):
    """From the shell: Settings, Account, the device-name row by keys; the name typed over the
    one shown and saved, which the service is told."""
    open_settings(app)
    step_focus(app, ["Down"] * 3, lambda n: n == "settingsAccountRow", "to the Account row")
    app.keys("Return", pause=0)
    app.wait_screen("settingsAccountGroup", 15)
    wait_for("the device-name row focused", lambda: focus_name(app) == "deviceNameRow", 10)
    app.keys("Return", pause=0)
    wait_for("the name dialog's Save focused", lambda: focus_name(app) == "saveButton", 10)
    # Back along the dialog's tab chain: Cancel, then the field's input.
    step_focus(app, ["shift+Tab"] * 3, lambda n: n == "inlineInput", "back to the name field")
    app.keys("ctrl+a", "BackSpace")
    app.type_text(name)
    app.screenshot("device-name")
    step_focus(app, ["Tab"] * 3, lambda n: n == "saveButton", "on to Save")
    app.keys("Return", pause=0)
    wait_calls_of(standins, "device-rename", device, lambda c: c["body"].get("name") == name, timeout=30)
    app.wait_log(r"FOCUS deviceNameRow$", 15)


def back_to(app, row):
    """Back from a page, to the row that opened it."""
    app.keys("Escape", pause=0)
    wait_for(f"back on {row}", lambda: focus_name(app) == row, 15)


def open_settings_row(app, row, what):
    """On the settings root: Down or Up to `row`, then OK."""
    rows = ["settingsAccountRow", "settingsContentRow", "settingsFriendsRow", "settingsLinkDevicesRow",
            "settingsClearHistoryRow", "settingsThemeRow", "settingsPlaybackRow", "settingsAppearanceRow",
            "settingsNetworkRow", "settingsSystemRow"]
    here = focus_name(app)
    key = "Down" if here not in rows or rows.index(here) < rows.index(row) else "Up"
    step_focus(app, [key] * len(rows), lambda n: n == row, what)
    app.keys("Return", pause=0)


def move_focus(app, key, what):
    """Presses `key` once; returns the focused name once the move it made has come to rest."""
    before = focus_moves(app)
    app.keys(key, pause=0)
    wait_for(f"{what}: the focus moved by {key}", lambda: focus_moves(app) > before, 5)
    settle_focus(app, lambda: focus_moves(app))
    return focus_name(app)


def reach_first_channel(app, forward="Right"):
    """From the bar's Live tab, chosen, with All picked on its rail: into the channel column on
    its first row; answers that channel's name."""
    app.wait_screen("live", 30)
    wait_for_rail(app)
    # Down from the tab: the playlist switcher, the rail's search, its first entry.
    step_focus(app, ["Down"] * 4, lambda n: n == "railEntry", "down to the rail")
    step_focus(app, [forward] * 2, lambda n: n == "channelRow", "into the channel column")
    return wait_for("the focused channel's name", lambda: app.last_log(r"SCREEN liveFocus: (.+)$"), 10)


def play_first_live_channel(app):
    """From the bar's Live tab, chosen, with All picked on its rail: on the channel column's
    first row OK previews it and OK again plays it full screen."""
    reach_first_channel(app)
    app.keys("Return", pause=0)
    name = app.wait_log(r'preview of "(.*)" starts$', 30).group(1)
    app.keys("Return", pause=0)
    app.wait_screen("player", 30)
    return name


class LinkedPair:
    """Two programs of one account: Kitchen, which added the panel's line, and the second
    device, which adopted it as `local_id`."""

    def __init__(self, kitchen, second, kitchen_id, second_id, local_id):
        self.kitchen, self.second = kitchen, second
        self.kitchen_id, self.second_id, self.local_id = kitchen_id, second_id, local_id


def link_two_devices(ctx, standins, sa, sb):
    """Each device a new user's, by keys. The first adds the stand-in panel's line through
    onboarding and is named "Kitchen" on Settings, Account; its "Link another device" page shows
    its code and PIN. The second takes the free content, types that code and PIN on its own
    "Link another device" page and links: it reads "Linked to Kitchen" and lists Kitchen.
    "Refresh status" on its "Account & device" page adopts Kitchen's playlist as the active one.
    Kitchen is left on its linking page, the second device on "Account & device"."""
    service = {"ZV_SERVICE_BASE": standins["service"]}
    kitchen = sa.start(ctx.zelvoview, env=service)
    acknowledge_disclaimer(kitchen)
    kitchen.wait_screen("onboarding", 60)
    reach_shell_with_line(kitchen, standins, shots=False)
    kitchen_id = device_id_of(sa)
    # The shell's account pass puts the line in the account's library.
    pushed = wait_calls_of(standins, "playlists", kitchen_id, lambda c: c["body"].get("method") == "push", timeout=60)
    if [p.get("username") for p in pushed["body"].get("playlists", [])] != [standins["user"]]:
        raise DriverError(f"Kitchen pushed {pushed['body']}")
    name_this_device(kitchen, standins, kitchen_id, "Kitchen")
    back_to(kitchen, "settingsAccountRow")
    open_settings_row(kitchen, "settingsLinkDevicesRow", "to Link another device")
    kitchen.wait_screen("linked_devices", 15)
    shown = wait_calls_of(standins, "device-link", kitchen_id, lambda c: c["body"].get("action") == "code_get"
                          and c["status"] == 200, timeout=30)["answer"]
    code = standins.link_code(kitchen_id)
    if (shown.get("code"), shown.get("pin")) != (code["code"], code["pin"]):
        raise DriverError(f"Kitchen's page was answered {shown}, the service holds {code}")
    # Loaded with a code, the page puts the focus on Copy.
    wait_for("Kitchen's code shown", lambda: focus_name(kitchen) == "linkCopyButton", 30)
    kitchen.wait_first_frame("linked_devices")
    kitchen.screenshot("kitchen-code")

    # Both programs run on this one machine, whose machine id would name them alike; the
    # second keyring holds an id of its own, as another machine's program would have made.
    second_id = next(i for i in (uuid.uuid4().hex[:12].upper() for _ in range(10)) if i != kitchen_id)
    sb.secret_store("zelvoview_device_id", second_id)
    second = sb.start(ctx.zelvoview, env=service)
    take_free_content(second, standins)
    # Its own account pass, alone in its account: nothing to adopt.
    wait_calls_of(standins, "sync", second_id, lambda c: c["status"] == 200, timeout=60)

    open_settings(second)
    open_settings_row(second, "settingsLinkDevicesRow", "to Link another device")
    second.wait_screen("linked_devices", 15)
    wait_for("the second page loaded", lambda: focus_name(second) == "linkCopyButton", 30)
    step_focus(second, ["Down"] * 3, lambda n: n == "inlineInput", "down to the code field")
    second.type_text(code["code"])
    if move_focus(second, "Down", "from the code field") != "inlineInput":
        raise DriverError(f"Down from the code field went to {focus_name(second)!r}")
    second.type_text(code["pin"])
    step_focus(second, ["Down"] * 3, lambda n: n == "linkDeviceButton", "down to Link device")
    second.screenshot("code-typed")
    second.keys("Return", pause=0)
    notice = second.wait_screen("snack", 30)
    if notice != "Linked to Kitchen":
        raise DriverError(f"the claim's notice reads {notice!r}")
    calls = service_calls_of(standins, "device-link", second_id)
    claims = [i for i, c in enumerate(calls) if c["body"].get("action") == "claim"]
    claim = calls[claims[0]] if len(claims) == 1 else {"body": {}, "status": None}
    if (claim["body"].get("code"), claim["body"].get("pin"), claim["status"]) != (code["code"], code["pin"], 200):
        raise DriverError(f"expected one claim with Kitchen's code and PIN, answered 200: {calls}")
    # The page loads its list again before the notice: that list names Kitchen.
    lists = [c for c in calls[claims[0]:] if c["body"].get("action") == "list"]
    names = [d.get("name") for d in lists[-1]["answer"].get("devices", [])] if lists else None
    if names != ["Kitchen"]:
        raise DriverError(f"the second device's list names {names}")
    second.screenshot("linked")
    back_to(second, "settingsLinkDevicesRow")

    if db_rows(sb, "SELECT id FROM playlists"):
        raise DriverError(f"a playlist came before Refresh status: {db_rows(sb, 'SELECT id, name FROM playlists')}")
    syncs = len(service_calls_of(standins, "sync", second_id))
    open_settings_row(second, "settingsAccountRow", "to the Account row")
    second.wait_screen("settingsAccountGroup", 15)
    step_focus(second, ["Down"] * 3, lambda n: n == "accountDeviceRow", "to Account & device")
    second.keys("Return", pause=0)
    wait_for("the website button focused", lambda: focus_name(second) == "openWebsiteButton", 15)
    step_focus(second, ["Down"] * 6, lambda n: n == "refreshStatusButton", "down to Refresh status")
    second.keys("Return", pause=0)
    answer = wait_calls_of(standins, "sync", second_id, lambda c: c["status"] == 200, after=syncs, timeout=30)["answer"]
    offered = [(p.get("id"), p.get("name")) for p in answer.get("playlists", [])]
    if len(offered) != 1 or offered[0][1] != "E2E panel":
        raise DriverError(f"the account offered {offered}")
    local_id = f"zelvonet-{offered[0][0]}"
    wait_for("Kitchen's playlist adopted and active",
             lambda: db_rows(sb, "SELECT id, name, is_active FROM playlists") == [(local_id, "E2E panel", 1)], 30)
    second.screenshot("refreshed")
    return LinkedPair(kitchen, second, kitchen_id, second_id, local_id)


def live_tab_from_settings(app, forward="Right"):
    """From a settings root row: Back to the bar's settings button, then along the bar to the
    Live tab, chosen."""
    back_to(app, "settingsButton")
    backward = "Left" if forward == "Right" else "Right"
    step_focus(app, [backward] * 12, lambda n: n == "tab1", "along the bar to Live")
    app.keys("Return", pause=0)


def account_linking(ctx):
    """Two devices of one account linked by keys (link_two_devices). The second device's
    playlists page lists Kitchen's playlist, and its Live tab plays the first channel, asked
    for with the line's user name. Its keyring holds the login, and no file of its HOME the
    password."""
    artefacts = os.path.join(ctx.artefacts, "account_linking")
    os.makedirs(artefacts, exist_ok=True)
    with Standins(ctx.standins, artefacts) as standins, \
            Session("kitchen", artefacts) as sa, Session("second", artefacts) as sb:
        pair = link_two_devices(ctx, standins, sa, sb)
        kitchen, second, local_id = pair.kitchen, pair.second, pair.local_id

        back_to(second, "accountDeviceRow")
        back_to(second, "settingsAccountRow")
        open_settings_row(second, "settingsContentRow", "to Content")
        second.wait_screen("settingsContentGroup", 15)
        # Playlists is its first row; the adopted playlist's "more" button takes the focus.
        wait_for("the Playlists row focused", lambda: focus_name(second) == "playlistsRow", 10)
        second.keys("Return", pause=0)
        second.wait_screen("playlistsSection", 15)
        second.wait_log(rf"FOCUS playlistMore_{re.escape(local_id)}$", 15)
        second.wait_first_frame("playlistsSection")
        second.screenshot("playlists")

        back_to(second, "playlistsRow")
        back_to(second, "settingsContentRow")
        if standins.live_requests():
            raise DriverError(f"a live stream was asked for before the second device played: {standins.live_requests()}")
        live_tab_from_settings(second)
        channel = play_first_live_channel(second)
        wait_for_picture(second, "playing", whole=True)
        asked = standins.live_requests()
        print(f"account_linking: {channel!r} played; the panel was asked {asked}")
        if not asked or {a["user"] for a in asked} != {standins["user"]} or len({a["stream"] for a in asked}) != 1:
            raise DriverError(f"the panel's live requests: {asked}")
        second.stop()

        stored = sb.secret_lookup(f"playlist_secret_{local_id}")
        login = json.loads(stored or "{}")
        if login.get("username") != standins["user"] or login.get("password") != standins["password"]:
            raise DriverError(f"the keyring's login for {local_id}: {stored!r}")
        keyrings = os.path.join(sb.data_home, "keyrings")
        leaks = [p for p in files_holding(sb.home, standins["password"]) if not p.startswith(keyrings)]
        if leaks:
            raise DriverError(f"the panel's password is written in files under the second HOME: {leaks}")
        kitchen.stop()


TAKE_OVER_DIALOG = r"\bSCREEN takeOverLine: (.*) \| (.*)$"


def wait_take_over_dialog(app, timeout=20):
    """The take-over question, up with "Choose another" focused: its title and message."""
    m = app.wait_log(TAKE_OVER_DIALOG, timeout)
    wait_for("Choose another focused", lambda: focus_name(app) == "chooseAnotherButton", 10)
    return m.group(1), m.group(2)


def watches_on_list(answer, device, title):
    """Whether a device-link list answer has `device` live and watching `title`."""
    return any(d.get("name") == device and d.get("now_watching") == title and d.get("live") in (1, True)
               for d in answer.get("devices", []))


def open_streams(standins):
    return stream_figures(standins).get("openNow", 0)


def line_takeover(ctx):
    """Two linked devices on one line (link_two_devices), with the panel on an address that is
    not the recorder relay's. Kitchen plays the first channel full screen; the second device's presence read names Kitchen watching it within 30 s, and OK on
    that channel asks "Someone else is watching", naming Kitchen and the channel. "Choose
    another", focused, plays nothing and leaves the focus on the channel, whose preview pane now
    names Kitchen. OK again and "Take it over": the second device plays the channel full screen, and
    Kitchen's player, at its next line check, lets the line go and says why."""
    artefacts = os.path.join(ctx.artefacts, "line_takeover")
    os.makedirs(artefacts, exist_ok=True)
    started = time.monotonic()
    # The recorder's relay serves on 127.0.0.1, and a stream from there holds no line of its
    # own; the panel and the service answer on another loopback address.
    with Standins(ctx.standins, artefacts, env={"ZV_STAND_IN_HOST": "127.0.0.2"}) as standins, \
            Session("kitchen", artefacts) as sa, Session("second", artefacts) as sb:
        pair = link_two_devices(ctx, standins, sa, sb)
        kitchen, second = pair.kitchen, pair.second
        linked = time.monotonic()

        back_to(kitchen, "settingsLinkDevicesRow")
        live_tab_from_settings(kitchen)
        channel = play_first_live_channel(kitchen)
        wait_for_picture(kitchen, "kitchen-playing", whole=True)
        wait_calls_of(standins, "heartbeat", pair.kitchen_id, lambda c: c["body"].get("watching") == channel, timeout=30)
        kitchens = standins.live_requests()
        if not kitchens or {a["stream"] for a in kitchens} != {kitchens[0]["stream"]}:
            raise DriverError(f"Kitchen's live requests: {kitchens}")

        back_to(second, "accountDeviceRow")
        back_to(second, "settingsAccountRow")
        live_tab_from_settings(second)
        if reach_first_channel(second) != channel:
            raise DriverError(f"the second device's first channel is {focus_name(second)!r}, not {channel!r}")
        # The pane listens from here: a presence read comes at once, then every 15 s.
        wait_calls_of(standins, "device-link", pair.second_id, lambda c: c["body"].get("action") == "list"
                      and watches_on_list(c["answer"], "Kitchen", channel), timeout=30)

        second.park_pointer()
        second.keys("Return", pause=0)
        asked = wait_take_over_dialog(second)
        second.screenshot("take-over-asked")
        expected = ("Someone else is watching", f"Kitchen is watching {channel} on this playlist.")
        if asked != expected:
            raise DriverError(f"the take-over question reads {asked}, not {expected}")
        second.keys("Return", pause=0)
        wait_for("the focus back on the channel", lambda: focus_name(second) == "channelRow", 10)
        held = wait_for("the pane naming the line's holder", lambda: second.last_log(r"SCREEN previewHeldBy: (.+)$"), 15)
        if held != "Kitchen is watching":
            raise DriverError(f"the preview pane reads {held!r}")
        second.screenshot("held-by-kitchen")

        second.keys("Return", pause=0)
        if wait_take_over_dialog(second) != expected:
            raise DriverError("the second question reads otherwise than the first")
        # Nothing that "Choose another" could have started comes after this question's start.
        if standins.live_requests() != kitchens or second.logged(r'preview of ".*" starts$'):
            raise DriverError(f"Choose another played: the panel was asked {standins.live_requests()}")
        if move_focus(second, "Right", "to Take it over") != "takeOverButton":
            raise DriverError(f"Right from Choose another went to {focus_name(second)!r}")
        second.screenshot("take-it-over-focused")
        # OK on the channel already chosen plays it full screen.
        second.keys("Return", pause=0)
        taken = time.monotonic()
        second.wait_screen("player", 30)
        wait_for_picture(second, "second-playing", whole=True)

        # Kitchen's player asks every 12 s; the second device's heartbeat names what it plays.
        kitchen.park_pointer()
        kitchen.wait_log(r"FOCUS errorButton0$", max(5, 60 - (time.monotonic() - taken)))
        left_after = time.monotonic() - taken
        checks = len(service_calls_of(standins, "line-busy", pair.second_id))
        # The card stands over the last picture; the panel tells that the stream has ended.
        kitchen.screenshot("kitchen-taken-over")
        wait_for("Kitchen's stream closed at the panel", lambda: open_streams(standins) == 1, 20)
        # The second device's own next check finds the line free, and it goes on playing.
        wait_calls_of(standins, "line-busy", pair.second_id, lambda c: c["answer"].get("busy") is not True,
                      after=checks, timeout=30)
        wait_for_picture(second, "second-still-playing", whole=True)
        if open_streams(standins) != 1:
            raise DriverError(f"{open_streams(standins)} live streams are open at the panel")
        print(f"line_takeover: linked in {linked - started:.0f} s; Kitchen left the line {left_after:.0f} s"
              f" after the take-over; the whole run took {time.monotonic() - started:.0f} s")
        second.stop()
        kitchen.stop()


def pick_on_rail(app, label, key="Up"):
    """On the Live tab's rail: `key` until the entry labelled `label` has the focus, then OK
    picks it."""
    for _ in range(16):
        if focus_name(app) == "railEntry" and app.last_log(r"SCREEN liveRailFocus: (.+)$") == label:
            break
        move_focus(app, key, f"to {label} on the rail")
    else:
        raise DriverError(f"{label} never had the rail's focus; the last: {app.last_log(r'SCREEN liveRailFocus: (.+)$')!r}")
    app.keys("Return", pause=0)


def history_rows_of(call, key):
    """The rows of a history.php call: those pushed, or those the pull answered."""
    rows = call["body"].get(key, []) if key == "rows" else call["answer"].get("rows", [])
    return [r for r in rows if isinstance(r, dict)]


def history_across_devices(ctx):
    """Two linked devices (link_two_devices). Kitchen plays the second channel full screen and
    goes on playing; once Kitchen's throttled push and the second device's renewed pull have
    come (some 100 s, at most about 250 s) the second device's Live tab lists it under Recently
    Watched, and its "Link another device" page shows "Watching <the channel>" under Kitchen,
    the name as Kitchen sent it. Kitchen, back from its player, lists the channel among its own
    recents. The second device clears everything watched in Settings; Kitchen's next sync pass
    takes the deletion, and its Recently Watched empties."""
    artefacts = os.path.join(ctx.artefacts, "history_across_devices")
    os.makedirs(artefacts, exist_ok=True)
    started = time.monotonic()
    # A stream from 127.0.0.1 is taken for the recorder's relay, which names nothing watched.
    with Standins(ctx.standins, artefacts, env={"ZV_STAND_IN_HOST": "127.0.0.2"}) as standins, \
            Session("kitchen", artefacts) as sa, Session("second", artefacts) as sb:
        pair = link_two_devices(ctx, standins, sa, sb)
        kitchen, second = pair.kitchen, pair.second
        linked = time.monotonic()

        back_to(kitchen, "settingsLinkDevicesRow")
        live_tab_from_settings(kitchen)
        reach_first_channel(kitchen)
        if move_focus(kitchen, "Down", "to the second channel") != "channelRow":
            raise DriverError(f"Down from the first channel went to {focus_name(kitchen)!r}")
        channel = kitchen.last_log(r"SCREEN liveFocus: (.+)$")
        kitchen.keys("Return", pause=0)
        if kitchen.wait_log(r'preview of "(.*)" starts$', 30).group(1) != channel:
            raise DriverError(f"the preview is not of {channel!r}")
        kitchen.keys("Return", pause=0)
        kitchen.wait_screen("player", 30)
        played = time.monotonic()
        # The All list alternates its streams: the second channel's is the plain green one.
        w, h = sa.width, sa.height
        wait_for_frame(kitchen, "kitchen-playing",
                       lambda f: colour_share(f, w // 4, 3 * w // 4, h // 3, 2 * h // 3, "green") > 0.9)

        # Meanwhile the second device waits on its Live tab's Recently Watched, empty so far.
        back_to(second, "accountDeviceRow")
        back_to(second, "settingsAccountRow")
        live_tab_from_settings(second)
        reach_first_channel(second)
        move_focus(second, "Left", "back to the rail")
        pick_on_rail(second, "Recently Watched")

        # Kitchen pushes at most every 120 s (a throttled push comes 1 s after), and the second
        # device renews its pull when a heartbeat, every 60 s, finds it 60 s old, counted from
        # the answer: the next heartbeat is a hair short, so a renewal can take two. Together
        # they bound the wait at some 250 s, whatever the runs usually take (about 100 s).
        bound = 270
        budget = lambda: max(5, bound - (time.monotonic() - played))  # noqa: E731
        pushed = wait_calls_of(standins, "history", pair.kitchen_id, lambda c: c["body"].get("action") == "push"
                               and any(r.get("title") == channel for r in history_rows_of(c, "rows")), timeout=budget())
        stream = next(r for r in history_rows_of(pushed, "rows") if r.get("title") == channel)["content_id"]
        pushed_after = time.monotonic() - played
        wait_calls_of(standins, "history", pair.second_id, lambda c: c["body"].get("action") == "pull"
                      and any(r.get("content_id") == stream for r in history_rows_of(c, "answer")), timeout=budget())
        pulled_after = time.monotonic() - played
        step_focus(second, ["Right"] * 3, lambda n: n == "channelRow", "into Recently Watched")
        shown = second.last_log(r"SCREEN liveFocus: (.+)$")
        if shown != channel:
            raise DriverError(f"the second device's Recently Watched begins with {shown!r}, not {channel!r}")
        second.screenshot("second-recents")

        # Back from the Live tab is the Home tab, whose first Right focuses the bar's Home.
        back_to(second, "homeTab")
        step_focus(second, ["Right"] * 12, lambda n: n == "settingsButton", "along the bar to Settings")
        second.keys("Return", pause=0)
        second.wait_screen("settings", 15)
        open_settings_row(second, "settingsLinkDevicesRow", "to Link another device")
        second.wait_screen("linked_devices", 15)
        try:
            watching = second.wait_log(r"\bSCREEN linkedDeviceWatching: Kitchen \| (.*)$", 30).group(1)
        except DriverError as e:
            second.screenshot("second-linked-failed")
            lists = [c["answer"] for c in service_calls_of(standins, "device-link", pair.second_id)
                     if c["body"].get("action") == "list"]
            beats = [c["body"].get("watching") for c in service_calls_of(standins, "heartbeat", pair.kitchen_id)]
            raise DriverError(f"{e}; the page's last list: {lists[-1:]}; Kitchen's heartbeats watched {beats}") from None
        if watching != f"Watching {channel}":
            raise DriverError(f"the second device's page reads {watching!r} under Kitchen")
        second.wait_first_frame("linkedDeviceWatching")
        second.screenshot("second-linked-watching")
        seen_after = time.monotonic() - played
        if seen_after > bound:
            raise DriverError(f"the second device showed Kitchen's channel {seen_after:.0f} s after it began")

        # Kitchen leaves its player; its own recents hold the channel.
        kitchen.keys("Escape", pause=0)
        wait_for("Kitchen back on the channel", lambda: focus_name(kitchen) == "channelRow", 15)
        move_focus(kitchen, "Left", "back to the rail")
        pick_on_rail(kitchen, "Recently Watched")
        step_focus(kitchen, ["Right"] * 3, lambda n: n == "channelRow", "into Kitchen's Recently Watched")
        if kitchen.last_log(r"SCREEN liveFocus: (.+)$") != channel:
            raise DriverError(f"Kitchen's Recently Watched begins with {kitchen.last_log(r'SCREEN liveFocus: (.+)$')!r}")
        kitchen.screenshot("kitchen-recents")
        move_focus(kitchen, "Left", "back to the rail")
        before_clear = kitchen.mark()

        back_to(second, "settingsLinkDevicesRow")
        removes = len(service_calls_of(standins, "device-remove", pair.second_id))
        open_settings_row(second, "settingsClearHistoryRow", "to Clear watch history")
        second.wait_screen("clearHistory", 15)
        wait_for("the dialog's Cancel focused", lambda: focus_name(second) == "cancelButton", 10)
        step_focus(second, ["Down"] * 4, lambda n: n == "clearBothButton", "down to Clear everything watched")
        second.screenshot("clear-history")
        second.keys("Return", pause=0)
        removal = wait_calls_of(standins, "device-remove", pair.second_id, lambda c: c["body"].get("action") == "remove",
                                after=removes, timeout=30)
        if removal["body"].get("kind") != "history" or \
                [i.get("content_id") for i in removal["body"].get("items", [])] != [stream]:
            raise DriverError(f"the second device's removal: {removal['body']}")
        cleared = time.monotonic()
        second.screenshot("second-cleared")

        # Kitchen's next tick finds the account changed and runs a pass, which takes the deletion.
        wait_calls_of(standins, "device-remove", pair.kitchen_id, lambda c: c["body"].get("action") == "since"
                      and any(d.get("kind") == "history" and d.get("content_id") == stream
                              for d in c["answer"].get("deletions", [])), timeout=90)
        kitchen.wait_log(r"\bSCREEN channelsEmpty(?:: .*)?$", 15, since=before_clear)
        taken_after = time.monotonic() - cleared
        kitchen.screenshot("kitchen-recents-cleared")
        if db_rows(sa, "SELECT content_id FROM watch_history WHERE content_type = 'channel'"):
            raise DriverError(f"Kitchen still holds {db_rows(sa, 'SELECT content_id, playlist_id FROM watch_history')}")
        print(f"history_across_devices: linked in {linked - started:.0f} s; Kitchen pushed {pushed_after:.0f} s after"
              f" it began playing, the second device pulled it at {pulled_after:.0f} s and showed it at"
              f" {seen_after:.0f} s; Kitchen's recents emptied {taken_after:.0f} s after the clear; the whole run"
              f" took {time.monotonic() - started:.0f} s")
        second.stop()
        kitchen.stop()


def friends_as(standins, device, **fields):
    """One friends.php operation the service stand-in runs as `device` ("method" first); the
    answer that device would get."""
    query = {"device": device, "json": json.dumps(fields, separators=(",", ":"))}
    request = urllib.request.Request(standins["control"] + "service/friends-as?" + urllib.parse.urlencode(query),
                                     method="POST")
    with urllib.request.urlopen(request, timeout=10) as reply:
        answer = json.loads(reply.read().decode())
    if answer.get("ok") is not True:
        raise DriverError(f"friends.php {fields.get('method')} as {device}: {answer}")
    return answer


def friend_code_of(standins, device):
    with urllib.request.urlopen(standins["control"] + "service/friend-code?" + urllib.parse.urlencode({"device": device}),
                                timeout=10) as reply:
        return json.loads(reply.read().decode())["code"]


def sharer_list(standins, action):
    """What the friend's panel lists for `action` ("get_live_streams"), as the friend's program
    reads it."""
    query = urllib.parse.urlencode({"username": standins["sharerUser"], "password": standins["sharerPassword"],
                                    "action": action})
    with urllib.request.urlopen(f"{standins['sharerXtream']}/player_api.php?{query}", timeout=10) as reply:
        return json.loads(reply.read().decode())


def inbox_answers(standins, device):
    """The share lists the service gave `device`, oldest first."""
    return [c["answer"] for c in service_calls_of(standins, "friends", device) if c["body"].get("method") == "share_inbox"]


SHARED_CHANNEL = "UK: Alpha News 1 FHD"
OWN_CHANNEL = "Alpha News One HD"
MISSING_CHANNEL = "Nowhere TV"


def shares(ctx):
    """B, a new user, adds the good panel through onboarding. A friend's device, A, sends B a
    friend request through the service, which B's settings button counts; B takes it, and A
    shares three things, which B has seen: the channel "UK: Alpha News 1 FHD" of A's own panel
    (other names, ids and guide ids), a film, and a channel no playlist of B's holds. B's Live
    tab, on its shared chip, lists A's channel as B's own "Alpha News One HD" with "From A" and
    the third as a placeholder; OK twice on the channel plays it on B's line (the panel's log);
    OK on the placeholder says that nothing matches it. The Movies tab's shared section opens the
    film's page with "Shared by A"."""
    with Session("shares", ctx.artefacts) as s, \
            Standins(ctx.standins, s.artefacts, env={"ZV_STANDINS_SHARES": "1"}) as standins:
        app = s.start(ctx.zelvoview, env={"ZV_SERVICE_BASE": standins["service"]})
        acknowledge_disclaimer(app)
        app.wait_screen("onboarding", 60)
        reach_shell_with_line(app, standins, shots=False)
        b = device_id_of(s)
        a = "FRIEND0000A1"
        b_code, a_code = friend_code_of(standins, b), friend_code_of(standins, a)

        # A names itself and asks B; B's shell polls its friends every minute.
        friends_as(standins, a, method="profile_set", name="A")
        if friends_as(standins, a, method="request", code=b_code)["status"] != "pending":
            raise DriverError("A's request did not wait for B")
        app.wait_log(r"SCREEN settingsBadge: 1$", 90)
        app.wait_first_frame("settingsBadge")
        app.screenshot("friend-request-badge")
        friends_as(standins, b, method="respond", code=a_code, accept=True)

        # A's three shares, described as A's program sends them.
        theirs = next(c for c in sharer_list(standins, "get_live_streams") if c["name"] == SHARED_CHANNEL)
        own = [c for c in json.loads(urllib.request.urlopen(
            f"{standins['xtream']}/player_api.php?" + urllib.parse.urlencode(
                {"username": standins["user"], "password": standins["password"], "action": "get_live_streams"}),
            timeout=10).read().decode()) if c["name"] == OWN_CHANNEL]
        if not own or str(own[0]["stream_id"]) == str(theirs["stream_id"]) or own[0]["epg_channel_id"] == theirs["epg_channel_id"]:
            raise DriverError(f"B's panel should hold {OWN_CHANNEL!r} under other ids than A's {theirs}: {own}")
        film = sharer_list(standins, "get_vod_streams")[0]
        sent = [
            dict(kind="channel", ref_id=str(theirs["stream_id"]), title=theirs["name"],
                 extra={"isAdult": False, "epgId": theirs["epg_channel_id"], "categoryId": str(theirs["category_id"])}),
            dict(kind="movie", ref_id=str(film["stream_id"]), title=film["name"],
                 extra={"isAdult": False, "categoryId": str(film["category_id"])}),
            dict(kind="channel", ref_id="990001", title=MISSING_CHANNEL, extra={"isAdult": False, "epgId": "nowhere.tv"}),
        ]
        for share in sent:
            if friends_as(standins, a, method="share_send", to=[b_code], **share)["sent"] != 1:
                raise DriverError(f"A's share did not reach B: {share}")
        ids = [x["id"] for x in friends_as(standins, b, method="share_inbox")["shares"]]
        friends_as(standins, b, method="share_seen", ids=ids)

        # The Live tab's shared chip: Down from the bar's Live tab is the playlist switcher,
        # Right walks the header to the Shared chip.
        app.keys("Right", "Right", "Return", pause=0.4)
        app.wait_screen("live", 30)
        wait_for_rail(app)
        # Nothing on Home reads the inbox; the shared chip's count asks for it once Live shows.
        wait_for("B's inbox with A's three shares, seen", lambda: any(
            len(answer.get("shares", [])) == 3 and all(x.get("seen") is True for x in answer["shares"])
            for answer in inbox_answers(standins, b)), 90)
        step_focus(app, ["Down"], lambda n: n != "tab1", "down to the header")
        step_focus(app, ["Right"] * 8, lambda n: n == "liveChip6", "along the header to the shared chip")
        app.keys("Return", pause=0)
        app.wait_log(r"LIVEMODE select: \S+ -> sharedWithMe$", 10)
        # All Channels sits over the column: Down from it passes the column's search field.
        step_focus(app, ["Left"] * 4, lambda n: n == "liveChip0", "back along the header to All Channels")
        step_focus(app, ["Down"] * 4, lambda n: n == "channelRow", "into the shared channels")
        listed = {}
        for _ in range(4):
            listed[app.last_log(r"SCREEN liveFocus: (.+)$")] = app.last_log(r"SCREEN liveFocusAttribution: (.+)$")
            if OWN_CHANNEL in listed and MISSING_CHANNEL in listed:
                break
            move_focus(app, "Down", "down the shared channels")
        if listed.get(OWN_CHANNEL) != "From A" or MISSING_CHANNEL not in listed:
            raise DriverError(f"the shared chip lists {listed}")
        app.screenshot("shared-channels")

        # OK on B's own channel previews it, OK again plays it, on B's line.
        step_focus(app, ["Up"] * 4, lambda n: app.last_log(r"SCREEN liveFocus: (.+)$") == OWN_CHANNEL and n == "channelRow",
                   f"up to {OWN_CHANNEL}")
        app.keys("Return", pause=0)
        app.wait_log(rf'preview of "{OWN_CHANNEL}" starts$', 30)
        app.keys("Return", pause=0)
        app.wait_screen("player", 30)
        played = wait_for("the panel asked for B's channel", lambda: [
            r for r in standins.live_requests() if r["stream"] == str(own[0]["stream_id"])], 30)
        if any(r["user"] != standins["user"] for r in played):
            raise DriverError(f"the shared channel played on another line: {played}")
        app.screenshot("shared-channel-playing")
        app.keys("Escape", pause=0)
        wait_for("back on the shared channel", lambda: focus_name(app) == "channelRow", 15)

        # OK on the placeholder: the notice names the share.
        # The list keeps the inbox's order, which the walk down it recorded.
        order = list(listed)
        towards = "Up" if order.index(MISSING_CHANNEL) < order.index(OWN_CHANNEL) else "Down"
        step_focus(app, [towards] * 4, lambda n: app.last_log(r"SCREEN liveFocus: (.+)$") == MISSING_CHANNEL,
                   f"down to {MISSING_CHANNEL}")
        before = app.mark()
        app.keys("Return", pause=0)
        app.wait_log(rf"SCREEN (?!liveFocus)\S+: .*{MISSING_CHANNEL}", 30, since=before)
        time.sleep(0.5)
        app.screenshot("no-match-notice")
        app.keys("Escape", pause=0.5)

        # The Movies tab's shared section (its eighth chip) lists the film; OK opens its page.
        # Back from the Live tab is the Home tab, whose first Right focuses the bar's Home.
        step_focus(app, ["Escape"] * 4, lambda n: n == "homeTab", "back to the Home tab")
        app.keys("Right", "Right", "Right", pause=0.3)
        app.keys("Return")
        app.wait_screen("movies", 15)
        app.wait_screen("catalogTiles", 30)
        # Down from the tab lands on a section chip under it; Right walks them to Shared.
        step_focus(app, ["Down"], lambda n: n.startswith("moviesChip"), "down to the section chips")
        step_focus(app, ["Right"] * 8, lambda n: n == "moviesChip7", "along the chips to Shared")
        app.keys("Return", pause=0.8)
        # Past the direction toggle and Manage shares to the shared film's tile.
        above = ("sharedWithMeHalf", "sharedByMeHalf", "manageShares", "searchButton")
        step_focus(app, ["Down"] * 4, lambda n: n not in above and not n.startswith("moviesChip"), "down to the shared film")
        app.keys("Return", pause=0)
        page = app.wait_screen("movieDetail", 30)
        if page != film["name"]:
            raise DriverError(f"the shared film opened {page!r}, not {film['name']!r}")
        app.wait_log(r"SCREEN \S+: Shared by A$", 15)
        app.wait_first_frame("movieDetail")
        app.screenshot("shared-film-page")
        app.stop()


def line_takeover_arabic(ctx):
    """The take-over question by keys in Arabic, on a line the service calls busy with a
    recording: "Recording in another room", its message and the danger-styled "Take it over"
    within the mirrored layout; Left reaches "Take it over", Escape answers no and gives the
    focus back to the channel, and nothing plays."""
    artefacts = os.path.join(ctx.artefacts, "line_takeover_arabic")
    os.makedirs(artefacts, exist_ok=True)
    with Standins(ctx.standins, artefacts) as standins, Session("arabic", artefacts) as s:
        s.seed_prefs({"seen_disclaimer_v1": True, "app_locale": "ar"})
        standins.set_service_answer("line-busy", {"busy": True, "recording": "News"})
        app = s.start(ctx.zelvoview, env={"ZV_SERVICE_BASE": standins["service"]})
        app.wait_screen("onboarding", 60)
        reach_shell_with_line(app, standins, shots=False)
        # The bar leads to the left: Home, then Live.
        step_focus(app, ["Left"] * 3, lambda n: n == "tab1", "along the bar to Live")
        app.keys("Return", pause=0)
        channel = reach_first_channel(app, forward="Left")
        app.park_pointer()
        app.keys("Return", pause=0)
        asked = wait_take_over_dialog(app)
        app.screenshot("asked")
        expected = ("Recording in another room", "Another device is recording News on this playlist.")
        if asked != expected:
            raise DriverError(f"the take-over question reads {asked}, not {expected}")
        if move_focus(app, "Left", "to Take it over") != "takeOverButton":
            raise DriverError(f"Left from Choose another went to {focus_name(app)!r}")
        app.screenshot("take-it-over-focused")
        app.keys("Escape", pause=0)
        wait_for("the focus back on the channel", lambda: focus_name(app) == "channelRow", 10)
        if app.last_log(r"SCREEN liveFocus: (.+)$") != channel:
            raise DriverError(f"the focus came back to {app.last_log(r'SCREEN liveFocus: (.+)$')!r}, not {channel!r}")
        app.screenshot("dismissed")
        if standins.live_requests() or app.logged(r'preview of ".*" starts$'):
            raise DriverError(f"a dismissed question played: the panel was asked {standins.live_requests()}")
        app.stop()


# --- two devices' sync, through the sync peer (zv_sync_peer) ---------------------------------


def start_sync_peer(ctx, s, standins, label):
    """The sync peer in session `s` with a device id of its own (both peers run on one machine,
    whose machine id would name them alike), registered at the service stand-in. It stays on the
    disclaimer and runs no automatic sync: only its commands run passes."""
    device = uuid.uuid4().hex[:12].upper()
    s.secret_store("zelvoview_device_id", device)
    peer = s.start_peer(ctx.sync_peer, label, env={"ZV_SERVICE_BASE": standins["service"]})
    ready = peer("ready", timeout=120)
    if ready.get("device") != device or not ready.get("registered"):
        raise DriverError(f"{label} started as {ready}, not as registered device {device}")
    peer.device = device
    return peer


def link_peers(standins, a, b, add_playlist):
    """`add_playlist` adds A's playlist; A's account sync uploads it, B claims A's link code and
    its account sync adopts it. Answers (A's playlist id, B's, the server's)."""
    own = add_playlist(a)
    a("account_sync", push=True)
    wait_calls_of(standins, "playlists", a.device, lambda c: c["body"].get("method") == "push" and c["status"] == 200)
    code = a("link_code")
    b("link_claim", code=code["code"], pin=code["pin"])
    theirs = b("account_sync", push=True)["playlists"]
    mine = a("account_sync", push=False)["playlists"]
    if len(theirs) != 1 or len(mine) != 1 or mine[0]["id"] != own or theirs[0]["server"] != mine[0]["server"]:
        raise DriverError(f"A's playlists {mine} and B's {theirs} are not one account playlist")
    return own, theirs[0]["id"], mine[0]["server"]


def expect_outcome(what, outcome, **expected):
    got = {k: outcome.get(k) for k in expected}
    if got != expected:
        raise DriverError(f"{what}: the pass answered {outcome}, expected {expected}")
    return outcome


def favourite_keys(dump, kind="channel"):
    return sorted((f["id"], f["playlist"]) for f in dump["favourites"] if f["kind"] == kind)


def snapshot_holds(standins, device, content_id):
    return any(f.get("content_id") == content_id for f in standins.sync_snapshot(device).get("favourites", []))


def expect_same_dumps(a, b, what):
    da, db = a("dump"), b("dump")
    da.pop("ok"), db.pop("ok")
    if da != db:
        lines = [f"{what}: the two devices differ"]
        for key in sorted(set(da) | set(db)):
            if da.get(key) != db.get(key):
                lines.append(f"  {key}:\n    A {json.dumps(da.get(key), sort_keys=True)}\n    B {json.dumps(db.get(key), sort_keys=True)}")
        raise DriverError("\n".join(lines))
    return da


def quiet_rounds(a, b, count):
    for _ in range(count):
        a("pass")
        b("pass")


def sync_removals(standins, a, b, pa, pb):
    """(a) to (c): a favourite made on A reaches B once; B's removal reaches A a pass late when
    A's "since" fails once, and comes back from nowhere; B's removal held by a failing
    device-remove is not undone by the seventh pass."""
    # (a) F reaches B, once.
    a("fav_add", kind="channel", id="101", playlist=pa, title="F")
    a("pass")
    expect_outcome("B's first pass", b("pass"), favouritesAdded=1, pulled=True, skipped=0)
    expect_outcome("B's second pass", b("pass"), favouritesAdded=0, pulled=True)
    server = favourite_keys(a("dump"))[0][1]
    if favourite_keys(b("dump")) != [("101", server)]:
        raise DriverError(f"B's channel favourites: {favourite_keys(b('dump'))}")

    # (b) B removes F; A's next "since" fails, so A learns of it one pass late.
    b("fav_remove", kind="channel", id="101", playlist=pb)
    b("pass")
    if snapshot_holds(standins, a.device, "101"):
        raise DriverError("B's removal left F in A's snapshot at the service")
    standins.set_fault("device-remove", status=500, device=a.device, action="since", times=1)
    pushes = len([c for c in service_calls_of(standins, "device-sync", a.device) if c["body"].get("action") == "push"])
    expect_outcome("A's pass with its since failing", a("pass"), removed=0, pulled=True)
    if len([c for c in service_calls_of(standins, "device-sync", a.device) if c["body"].get("action") == "push"]) != pushes:
        raise DriverError("A pushed its state without having fetched the deletions")
    if snapshot_holds(standins, a.device, "101"):
        raise DriverError("F is back in A's snapshot")
    if favourite_keys(a("dump")) != [("101", server)] or favourite_keys(b("dump")):
        raise DriverError("F is not yet removed on A alone")
    expect_outcome("A's next pass", a("pass"), removed=1, favouritesAdded=0)
    quiet_rounds(a, b, 2)
    for peer in (a, b):
        if favourite_keys(peer("dump")):
            raise DriverError(f"{peer.label} still has {favourite_keys(peer('dump'))}")
        if snapshot_holds(standins, peer.device, "101"):
            raise DriverError(f"{peer.label}'s snapshot still holds F: {standins.sync_snapshot(peer.device)}")

    # (c) G on both; B removes it while its device-remove fails.
    a("fav_add", kind="channel", id="102", playlist=pa, title="G")
    a("pass")
    expect_outcome("B's pass bringing G", b("pass"), favouritesAdded=1)
    standins.set_fault("device-remove", status=500, device=b.device)
    b("fav_remove", kind="channel", id="102", playlist=pb)
    for held in range(1, 7):
        expect_outcome(f"B's held pass {held}", b("pass"), pulled=False, favouritesAdded=0)
    if not re.search(r"XSYNC pull held — tombstones undelivered \(6/6\)", "\n".join(b.log_lines())):
        raise DriverError("B's log has no sixth held pass")
    expect_outcome("B's seventh pass", b("pass"), pulled=True, favouritesAdded=0)
    if favourite_keys(b("dump")):
        raise DriverError(f"the seventh pass brought G back on B: {favourite_keys(b('dump'))}")
    standins.clear_fault("device-remove")
    b("pass")
    expect_outcome("A's pass after B's delivery", a("pass"), removed=1)
    if favourite_keys(a("dump")) or favourite_keys(b("dump")):
        raise DriverError("G outlived B's delivered removal")


def sync_edit_script(standins, a, b, pa, pb, server):
    """(d) Some forty edits on both devices with passes in between, one of A's passes running
    while A's edits land; after three quiet rounds both hold what the merge rules give."""
    def fav(peer, playlist, kind, item, title=None):
        peer("fav_add", kind=kind, id=item, playlist=playlist, title=title or item)

    # Round 1: each side builds its own; "Sports" here and "sports" there are one group.
    for item in ("c1", "c2", "c3"):
        fav(a, pa, "channel", item)
    fav(a, pa, "movie", "m1")
    a("group_add", kind="channel", name="Sports")
    for item in ("c1", "c2"):
        a("member_add", kind="channel", group="Sports", id=item, playlist=pa, title=item)
    a("hide", set="channel", id="ch9", playlist=pa)
    a("hide", set="live_cat", id="5", playlist=pa)
    a("hide", set="vod_cat", id="7")
    fav(b, pb, "channel", "c4")
    fav(b, pb, "series", "s1")
    fav(b, pb, "watchlist_movie", "w1")
    b("group_add", kind="channel", name="sports")
    b("member_add", kind="channel", group="sports", id="c4", playlist=pb, title="c4")
    b("group_add", kind="movie", name="Kids")
    for item in ("m2", "m3"):
        b("member_add", kind="movie", group="Kids", id=item, playlist=pb, title=item)
    b("hide", set="channel", id="ch8", playlist=pb)
    b("hide", set="series_cat", id="3")
    a("pass")
    expect_outcome("B's pass of round 1", b("pass"), favouritesAdded=4, groupsAdded=0, membersAdded=2)
    expect_outcome("A's pass of round 1", a("pass"), favouritesAdded=3, groupsAdded=1, membersAdded=3)
    merged = expect_same_dumps(a, b, "after round 1")
    if [g for g in merged["groups"] if g["kind"] == "channel"] != [{"kind": "channel", "name": "sports"}]:
        raise DriverError(f"Sports and sports are not one group: {merged['groups']}")

    # Round 2: A's edits land while its pass waits for the service's pull answer, which was
    # made when the pull came (the outcome of the merge does not hang on how many land in time).
    pulls = len(service_calls_of(standins, "device-sync", a.device))
    standins.set_fault("device-sync", device=a.device, action="pull", delay=2000, times=1)
    a("pass_start")
    wait_calls_of(standins, "device-sync", a.device, lambda c: c["body"].get("action") == "pull", after=pulls)
    during = [a("fav_remove", kind="channel", id="c2", playlist=pa),
              a("member_remove", kind="channel", group="Sports", id="c1", playlist=pa, title="c1"),
              a("unhide", set="channel", id="ch9", playlist=pa),
              a("unhide", set="vod_cat", id="7")]
    fav(a, pa, "channel", "c5")
    fav(a, pa, "series", "s2")
    if not during[0]["passRunning"]:
        raise DriverError(f"A's first edit did not land while its pass ran: {during}")
    a("pass_wait")
    b("group_rename", kind="movie", name="Kids", to="Family")
    b("member_add", kind="movie", group="Family", id="m4", playlist=pb, title="m4")
    fav(b, pb, "channel", "c6")
    b("hide", set="channel", id="ch10", playlist=pb)
    b("unhide", set="channel", id="ch8", playlist=pb)
    b("pass")
    a("pass")
    b("pass")

    # Round 3: a group deleted here, favourites and members removed on both sides.
    a("group_delete", kind="channel", name="Sports")
    a("fav_remove", kind="movie", id="m1", playlist=pa)
    fav(a, pa, "movie", "m5")
    b("fav_remove", kind="channel", id="c1", playlist=pb)
    b("member_remove", kind="movie", group="Family", id="m2", playlist=pb, title="m2")
    b("hide", set="live_cat", id="6", playlist=pb)
    a("hide", set="channel", id="ch11")
    b("group_add", kind="series", name="Docs")
    b("member_add", kind="series", group="Docs", id="s1", playlist=pb, title="s1")
    a("pass")
    b("pass")

    quiet_rounds(a, b, 3)
    final = expect_same_dumps(a, b, "after three quiet rounds")
    favourites = sorted((f["kind"], f["id"]) for f in final["favourites"])
    expected = sorted([("channel", "c3"), ("channel", "c4"), ("channel", "c5"), ("channel", "c6"),
                       ("movie", "m5"), ("series", "s1"), ("series", "s2"), ("watchlist_movie", "w1")])
    if favourites != expected or {f["playlist"] for f in final["favourites"]} != {server}:
        raise DriverError(f"the favourites are {final['favourites']}, expected {expected} on playlist {server}")
    for kind in ("channel", "movie", "series", "watchlist_movie"):
        ordered = sorted((f for f in final["favourites"] if f["kind"] == kind), key=lambda f: (f["added_at"], f["id"]))
        if [f["order"] for f in ordered] != list(range(len(ordered))):
            raise DriverError(f"the {kind} favourites are not in added-at order: {ordered}")
    if final["groups"] != [{"kind": "movie", "name": "family"}, {"kind": "series", "name": "docs"}]:
        raise DriverError(f"the groups are {final['groups']}, expected the renamed Family and Docs")
    members = sorted((m["group"], m["id"]) for m in final["members"])
    if members != [("docs", "s1"), ("family", "m3"), ("family", "m4")]:
        raise DriverError(f"the members are {final['members']}")
    # Showing an unscoped id again also travels as a "hidden" record: vod_cat 7 is gone on both.
    hidden = {"channel|" + server: ["ch10"], "channel|": ["ch11"], "live_cat|" + server: ["5", "6"], "series_cat|": ["3"]}
    if final["hidden"] != hidden:
        raise DriverError(f"the hidden sets are {final['hidden']}, expected {hidden}")


def sync_peers(ctx):
    """Two sync peers of one account on one stand-in service, each in its own session: the
    removal cases, then the edit script."""
    artefacts = os.path.join(ctx.artefacts, "sync_peers")
    os.makedirs(artefacts, exist_ok=True)
    started = time.monotonic()
    with Standins(ctx.standins, artefacts) as standins, \
            Session("peer-a", artefacts) as sa, Session("peer-b", artefacts) as sb:
        a = start_sync_peer(ctx, sa, standins, "A")
        b = start_sync_peer(ctx, sb, standins, "B")
        pa, pb, server = link_peers(standins, a, b,
                                    lambda peer: peer("add_m3u", name="Shared", url=standins["m3u"])["id"])
        linked = time.monotonic()
        sync_removals(standins, a, b, pa, pb)
        removals = time.monotonic()
        sync_edit_script(standins, a, b, pa, pb, server)
        print(f"sync_peers: started and linked in {linked - started:.0f} s, removals {removals - linked:.0f} s,"
              f" edit script {time.monotonic() - removals:.0f} s")


def panel_channels(standins):
    """The stand-in panel's live channels as its player_api lists them: (stream id, name)."""
    query = urllib.parse.urlencode({"username": standins["user"], "password": standins["password"],
                                    "action": "get_live_streams"})
    with urllib.request.urlopen(f"{standins['xtream']}/player_api.php?{query}", timeout=10) as reply:
        return [(str(c["stream_id"]), c["name"]) for c in json.loads(reply.read().decode())]


def sync_now(ctx):
    """The whole program as a new user tries it, linked to a sync peer that holds the panel's
    line: B takes the free content and, on its "Link another device" page, types A's code and
    PIN. A adds the panel's first channel to its favourites and passes. Without a playlist B
    runs no sync of its own, so "Sync now" is its first pass: it adopts A's playlist, reads
    "Synced — 1 added" with the playlist's name, and the channel is among the favourites of
    B's Live tab."""
    artefacts = os.path.join(ctx.artefacts, "sync_now")
    os.makedirs(artefacts, exist_ok=True)
    started = time.monotonic()
    with Standins(ctx.standins, artefacts) as standins, \
            Session("peer-a", artefacts) as sa, Session("program-b", artefacts) as sb:
        a = start_sync_peer(ctx, sa, standins, "A")
        pa = a("add_xtream", name="E2E panel", server=standins["xtream"], user=standins["user"],
               password=standins["password"], timeout=90)["id"]
        a("account_sync", push=True)
        wait_calls_of(standins, "playlists", a.device, lambda c: c["body"].get("method") == "push" and c["status"] == 200)
        code = a("link_code")
        channel_id, channel = panel_channels(standins)[0]

        b_id = next(i for i in (uuid.uuid4().hex[:12].upper() for _ in range(10)) if i != a.device)
        sb.secret_store("zelvoview_device_id", b_id)
        b = sb.start(ctx.zelvoview, env={"ZV_SERVICE_BASE": standins["service"]})
        take_free_content(b, standins)
        open_settings(b)
        open_settings_row(b, "settingsLinkDevicesRow", "to Link another device")
        b.wait_screen("linked_devices", 15)
        wait_for("B's page loaded", lambda: focus_name(b) == "linkCopyButton", 30)
        step_focus(b, ["Down"] * 3, lambda n: n == "inlineInput", "down to the code field")
        b.type_text(code["code"])
        if move_focus(b, "Down", "from the code field") != "inlineInput":
            raise DriverError(f"Down from the code field went to {focus_name(b)!r}")
        b.type_text(code["pin"])
        step_focus(b, ["Down"] * 3, lambda n: n == "linkDeviceButton", "down to Link device")
        b.keys("Return", pause=0)
        notice = b.wait_screen("snack", 30)
        if not notice.startswith("Linked to "):
            raise DriverError(f"the claim's notice reads {notice!r}")
        linked = time.monotonic()

        a("fav_add", kind="channel", id=channel_id, playlist=pa, title=channel)
        a("pass")
        if service_calls_of(standins, "device-sync", b_id) or db_rows(sb, "SELECT id FROM playlists"):
            raise DriverError("B synced before Sync now")
        step_focus(b, ["Down"] * 15, lambda n: n == "linkSyncNowButton", "down to Sync now")
        b.park_pointer()
        b.keys("Return", pause=0)
        notice = b.wait_screen("snack", 60)
        b.screenshot("synced")
        if notice != "Synced — 1 added  Added playlist: E2E panel":
            raise DriverError(f"Sync now reads {notice!r}")
        adopted = db_rows(sb, "SELECT id FROM playlists")
        rows = db_rows(sb, "SELECT content_id, playlist_id FROM favourites WHERE content_type = 'channel'")
        if len(adopted) != 1 or rows != [(channel_id, adopted[0][0])]:
            raise DriverError(f"B's playlists {adopted}, its channel favourites {rows}")

        back_to(b, "settingsLinkDevicesRow")
        live_tab_from_settings(b)
        b.wait_screen("live", 30)
        wait_for_rail(b)
        step_focus(b, ["Down"] * 4, lambda n: n == "railEntry", "down to the rail")
        step_focus(b, ["Down"] * 6, lambda n: n == "railEntry" and "Favourites" in (b.last_log(r"SCREEN liveRailFocus: (.+)$") or ""),
                   "down to the favourites")
        b.keys("Return", pause=0)
        step_focus(b, ["Right"] * 2, lambda n: n == "channelRow", "into the favourites")
        shown = wait_for("the focused channel's name", lambda: b.last_log(r"SCREEN liveFocus: (.+)$"), 10)
        b.screenshot("live-favourites")
        if shown != channel:
            raise DriverError(f"the Live tab's favourites show {shown!r} first, not {channel!r}")
        print(f"sync_now: B linked {linked - started:.0f} s after the start; the whole run took"
              f" {time.monotonic() - started:.0f} s")
        b.stop()


def screen_lines(app):
    return [x for x in app.log_lines() if re.search(r"\bSCREEN \S+", x)]


def bottom_right_changed(before, after, margin=24, width=420, height=60):
    """Whether the box a banner takes at the window's bottom right differs between two frames."""
    left, top = after.width - margin - width, after.height - margin - height
    changed = 0
    for y in range(top, after.height - margin, 4):
        for x in range(left, after.width - margin, 4):
            changed += 1 if before.pixel(x, y) != after.pixel(x, y) else 0
    return changed > 50


def shell_overlays(ctx):
    """A new user takes the free content: the strip under the top bar shows the Device ID and
    no text on screen holds the device key. The next start has no playlist and no demo mode, so
    onboarding adds the good line. Once the panel reports the account ran out yesterday, a start
    shows the expired notice, whose "Free Content" closes it. A friend's request, sent through
    the service after the shell's first friends poll, comes up as a banner at the bottom right
    within the next poll."""
    with Session("shell_overlays", ctx.artefacts) as s, Standins(ctx.standins, s.artefacts) as standins:
        env = {"ZV_SERVICE_BASE": standins["service"]}
        app = s.start(ctx.zelvoview, env=env)
        take_free_content(app, standins)
        device = device_id_of(s)
        # The strip's line may come before the shell's first frame.
        shown = app.wait_log(r"SCREEN demoBannerIds: Device ID  ((?:[0-9A-F]{2}:){5}[0-9A-F]{2})$", 60, since=0).group(1)
        if shown.replace(":", "") != device.upper().replace(":", "").replace("-", ""):
            raise DriverError(f"the strip shows the id {shown}, the keyring holds {device}")
        app.wait_first_frame("demoBannerIds")
        app.screenshot("demo-banner")
        keys = wait_for("the issued device key", standins.issued_keys, 30)
        shown_key = [x for x in screen_lines(app) if any(k in x for k in keys)]
        if shown_key:
            raise DriverError(f"the device key is on screen: {shown_key}")
        app.stop()

        # Free content lasts one run: the next start is onboarding again.
        app = s.start(ctx.zelvoview, env=env)
        app.wait_screen("onboarding", 60)
        reach_shell_with_line(app, standins, shots=False)
        app.stop()

        urllib.request.urlopen(urllib.request.Request(standins["control"] + "panel/expire", method="POST"),
                               timeout=10).close()
        app = s.start(ctx.zelvoview, env=env)
        app.wait_screen("shell", 60)
        app.wait_screen("expiryNotice", 60)
        app.wait_first_frame("expiryNotice")
        app.screenshot("expired-notice")
        # "Add a playlist" has the focus; "Free Content" is the full-width action under it.
        app.keys("Down", "Return", pause=0.4)
        app.wait_log(r"SCREEN expiryNotice: closed$", 15)

        # The first friends answer of a run is only remembered; the request comes after it.
        friend = "FRIEND0000C3"
        polls = len([c for c in service_calls_of(standins, "friends", device) if c["body"].get("method") != "share_inbox"])
        wait_calls_of(standins, "friends", device, lambda c: c["body"].get("method") != "share_inbox", after=polls,
                      timeout=60)
        before = app.grab()
        friends_as(standins, friend, method="profile_set", name="Robin")
        if friends_as(standins, friend, method="request", code=friend_code_of(standins, device))["status"] != "pending":
            raise DriverError("the friend's request did not wait for this device")
        app.wait_log(r"SCREEN banner: Robin sent you a friend request$", 75)
        wait_for_frame(app, "friend-request-banner", lambda frame: bottom_right_changed(before, frame), 10)
        app.stop()


SCENARIOS = {f.__name__: f for f in (first_run, shell_keys, locked_database, arabic_mirrored, add_playlist, live_tab,
                                     player_screen, diag_autoplay, live_actions, guide_screens, guide_in_player,
                                     search_tab, movies_tab, detail_pages, home_screen, maker_service,
                                     settings_pages, visibility_pages, trailer, continue_watching, hub_tab, shorts,
                                     recorder, recordings, player_recording, multi_view, casting,
                                     casting_relay, account_linking, line_takeover,
                                     line_takeover_arabic, sync_peers, sync_now, history_across_devices, shares,
                                     shell_overlays)}


class Context:
    def __init__(self, args):
        self.zelvoview = args.zelvoview
        self.standins = args.standins
        self.artefacts = args.artefacts
        self.sync_peer = args.sync_peer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--zelvoview", required=True)
    parser.add_argument("--standins", required=True)
    parser.add_argument("--artefacts", required=True)
    parser.add_argument("--sync-peer", help="zv_sync_peer, for the sync scenarios")
    args = parser.parse_args()
    os.makedirs(args.artefacts, exist_ok=True)
    SCENARIOS[args.scenario](Context(args))
    print(f"{args.scenario}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
