#!/usr/bin/env python3
"""Checks that each folder of app/ includes only what lies on its own floor or below.

    check_floors.py APP_DIR        prints every include that reaches up a floor; exit 1 if any
    check_floors.py --self-test    shows on a small made-up tree that such includes are caught

A feature folder (features/<a>/) is a room of its own: of another feature it may include only
that feature's routes header, features/<b>/<b>_routes.h, so one feature meets another through
what that one offers to others, never through its insides.

An include is resolved the way the compiler would find it: beside the including file, then
from app/, then by bare file name (the QML header folders are on the include path too), so a
short include cannot slip past the rule.
"""
import os
import re
import sys
import tempfile

# Which floors each floor may include. The composition place (startup) may include anything.
ALLOWED = {
    "core": {"core"},
    "data": {"core", "data"},
    "player": {"core", "data", "player"},
    "state": {"core", "data", "player", "state"},
    "widgets": {"core", "data", "player", "state", "widgets"},
    "features": {"core", "data", "player", "state", "widgets", "features"},
    "startup": {"core", "data", "player", "state", "widgets", "features", "startup"},
}
# Includes into another feature's folder that stand, each with its reason (see
# docs/architecture.md, "Floors"). Keyed by (including file, included file), both from app/.
LISTED = {}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCES = (".h", ".hpp", ".cpp", ".cc")


def floor_of(app_dir, path):
    rel = os.path.relpath(path, app_dir).split(os.sep)
    return rel[0] if len(rel) > 1 else None


def feature_of(app_dir, path):
    rel = os.path.relpath(path, app_dir).split(os.sep)
    return rel[1] if len(rel) > 2 and rel[0] == "features" else None


def crosses_rooms(app_dir, path, found):
    """Whether an include of `found` from `path` reaches into another feature's insides."""
    own, theirs = feature_of(app_dir, path), feature_of(app_dir, found)
    if own is None or theirs is None or own == theirs:
        return False
    if os.path.basename(found) == f"{theirs}_routes.h":
        return False
    key = (os.path.relpath(path, app_dir), os.path.relpath(found, app_dir))
    return key not in LISTED


def scan(app_dir):
    app_dir = os.path.abspath(app_dir)
    files = []
    by_name = {}
    for root, _, names in os.walk(app_dir):
        for name in names:
            if name.endswith(SOURCES):
                full = os.path.join(root, name)
                files.append(full)
                by_name.setdefault(name, []).append(full)
    problems = []
    for path in sorted(files):
        own = floor_of(app_dir, path)
        if own not in ALLOWED:
            problems.append(f"{os.path.relpath(path, app_dir)}: folder '{own}' has no floor")
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for number, line in enumerate(text.splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1)
            candidates = [os.path.join(os.path.dirname(path), target), os.path.join(app_dir, target)]
            found = next((c for c in candidates if os.path.isfile(c)), None)
            if found is None:
                same = by_name.get(os.path.basename(target), [])
                found = same[0] if len(same) == 1 else None
            if found is None:
                continue  # generated (.moc, registrar output) or outside app/
            found = os.path.abspath(found)
            theirs = floor_of(app_dir, found)
            if theirs is not None and theirs not in ALLOWED[own]:
                problems.append(f"{os.path.relpath(path, app_dir)}:{number}: {own} includes {target} ({theirs})")
            elif crosses_rooms(app_dir, path, found):
                problems.append(
                    f"{os.path.relpath(path, app_dir)}:{number}: features/{feature_of(app_dir, path)} includes {target},"
                    f" which is not the routes header of features/{feature_of(app_dir, found)}")
    return problems


def self_test():
    tree = {
        "core/a.h": "#pragma once\n",
        "core/b.cpp": '#include "core/a.h"\n#include "a.h"\n',
        "data/db.h": "#pragma once\n",
        "state/s.h": '#include "data/db.h"\n',
        "core/up.cpp": '#include "data/db.h"\n',
        "core/bare.cpp": '#include "s.h"\n',
        "data/side.cpp": '#include "../state/s.h"\n',
        "features/live/live_routes.h": "#pragma once\n",
        "features/live/list.h": "#pragma once\n",
        "features/live/own.cpp": '#include "list.h"\n#include "features/live/list.h"\n',
        "features/guide/route.cpp": '#include "features/live/live_routes.h"\n#include "state/s.h"\n',
        "features/guide/inside.cpp": '#include "features/live/list.h"\n',
        "features/guide/sideways.cpp": '#include "../live/list.h"\n',
    }
    with tempfile.TemporaryDirectory() as top:
        for rel, body in tree.items():
            os.makedirs(os.path.join(top, os.path.dirname(rel)), exist_ok=True)
            with open(os.path.join(top, rel), "w") as f:
                f.write(body)
        found = sorted(p.split(":")[0] for p in scan(top))
    expected = ["core/bare.cpp", "core/up.cpp", "data/side.cpp", "features/guide/inside.cpp", "features/guide/sideways.cpp"]
    if found != expected:
        print(f"self-test: caught {found}, expected {expected}")
        return 1
    print("self-test: upward includes and includes into another feature's insides are caught")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    problems = scan(argv[1])
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) reach up a floor or into another feature; see docs/architecture.md, 'Floors'")
        return 1
    print("every include stays on its floor or below, and features meet only through routes headers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
