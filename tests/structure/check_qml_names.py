#!/usr/bin/env python3
"""Checks that every member a QML file of the module names on one of the module's own types
exists there, and that every name a file reaches unqualified is an id of that file.

    check_qml_names.py --qmllint QMLLINT --build BUILD_DIR APP_DIR
        lints every .qml file under APP_DIR against the module built in BUILD_DIR and prints
        each name that is not there; exit 1 if any
    check_qml_names.py --qmllint QMLLINT --build BUILD_DIR --self-test
        shows on made-up files that a missing enum value, property and id are caught and that
        names qmllint misreads are not

A name that is not there reads as undefined at run time: a comparison with it is always
false, so whatever it guards never shows. qmllint reports such names, but Qt 6.4's also reports
members it cannot see (a function-valued property called with a conditional argument, a method
of an attached type), so each report on one of the module's C++ types is checked against the
type information the build wrote: its members, enum values and attached type, and those of the
types it derives from. Members named on Qt's own or loosely typed objects (QObject, Item) are
not checked: the file does not say which type it means.
"""
import glob
import json
import os
import re
import subprocess
import sys
import tempfile

MODULE = "ZelvoView"
QT_QML = "/usr/lib/x86_64-linux-gnu/qt6/qml"
NOT_FOUND = re.compile(r'^Property "([^"]+)" not found on type "([^"]+)"$')
COMPONENT = re.compile(r"^\s*Component\s*\{\s*$")
FIELD = re.compile(r'^\s*(name|prototype|attachedType):\s*"([^"]+)"')
EXPORTS = re.compile(r'^\s*exports:\s*\[(.*)\]')
EXPORT = re.compile(r'"' + MODULE + r'/(\w+) [\d.]+"')
MEMBER = re.compile(r"^\s*(Property|Method|Signal|Enum)\s*\{")
INLINE_NAME = re.compile(r'name:\s*"([^"]+)"')
VALUES = re.compile(r'"([^"]+)"')
ID = re.compile(r"\bid\s*:\s*([A-Za-z_]\w*)")


class Types:
    """The types of .qmltypes files: their members, enum values, base and attached type."""

    def __init__(self):
        self.members = {}
        self.base = {}
        self.attached = {}
        # The module's QML names of its C++ types.
        self.exported = {}
        # Enum values by type, as declared.
        self.enum_values = {}

    def read(self, path):
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
        name = None
        depth = 0
        i = 0
        while i < len(lines):
            line = lines[i]
            if COMPONENT.match(line) and depth == 1:
                name = None
            if depth == 2 and name is None:
                m = FIELD.match(line)
                if m and m.group(1) == "name":
                    name = m.group(2)
                    self.members.setdefault(name, set())
            if depth == 2 and name is not None:
                m = FIELD.match(line)
                if m and m.group(1) == "prototype":
                    self.base[name] = m.group(2)
                elif m and m.group(1) == "attachedType":
                    self.attached[name] = m.group(2)
                exports = EXPORTS.match(line)
                if exports:
                    for qml_name in EXPORT.findall(exports.group(1)):
                        self.exported[qml_name] = name
                kind = MEMBER.match(line)
                if kind:
                    block = [line]
                    nested = line.count("{") - line.count("}")
                    while nested > 0 and i + 1 < len(lines):
                        i += 1
                        block.append(lines[i])
                        nested += lines[i].count("{") - lines[i].count("}")
                    text = "\n".join(block)
                    own = INLINE_NAME.search(text)
                    if own:
                        self.members[name].add(own.group(1))
                    if kind.group(1) == "Enum":
                        values = text.split("values:", 1)
                        if len(values) == 2:
                            self.members[name].update(VALUES.findall(values[1]))
                            self.enum_values.setdefault(name, []).extend(VALUES.findall(values[1]))
                    i += 1
                    continue
            depth += line.count("{") - line.count("}")
            i += 1

    def own(self, type_name):
        """The C++ name of one of the module's types as a report names it, else None."""
        if type_name in self.exported:
            return self.exported[type_name]
        return type_name if type_name.startswith("zv::") and type_name in self.members else None

    def resolve(self, name, beside):
        # A base or attached type may be named without the namespace of the type naming it.
        if name in self.members:
            return name
        scope = beside.rpartition("::")[0]
        return f"{scope}::{name}" if scope and f"{scope}::{name}" in self.members else None

    def has(self, type_name, member):
        seen = set()
        todo = [type_name]
        while todo:
            t = todo.pop()
            if t is None or t in seen or t not in self.members:
                continue
            seen.add(t)
            if member in self.members[t]:
                return True
            for nxt in (self.base.get(t), self.attached.get(t)):
                if nxt:
                    todo.append(self.resolve(nxt, t))
        return False


def load_types(build):
    types = Types()
    paths = glob.glob(os.path.join(build, "qml", MODULE, "*.qmltypes"))
    paths += glob.glob(os.path.join(QT_QML, "**", "*.qmltypes"), recursive=True)
    for path in paths:
        types.read(path)
    return types


def unreachable_enum_values(types):
    """QML reads `Type.value` only for a value that starts upper case; qmllint takes either."""
    problems = []
    for qml_name, cpp in sorted(types.exported.items()):
        for value in types.enum_values.get(cpp, []):
            if not value[0].isupper():
                problems.append(f"{cpp}: QML cannot reach the enum value {value}; start it upper case")
    return problems


def lint(qmllint, build, files):
    resources = []
    for qrc in sorted(glob.glob(os.path.join(build, "app", ".rcc", "*.qrc"))):
        resources += ["--resource", qrc]
    with tempfile.TemporaryDirectory() as tmp:
        report = os.path.join(tmp, "lint.json")
        subprocess.run([qmllint, "--bare", "-I", os.path.join(build, "qml"), "-I", QT_QML, *resources,
                        "--json", report, *files], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(report, encoding="utf-8") as f:
            return json.load(f)["files"]


def own_qml_types(build):
    qmldir = os.path.join(build, "qml", MODULE, "qmldir")
    with open(qmldir, encoding="utf-8") as f:
        return {line.split()[0] for line in f if line.strip().endswith(".qml")}


def problems_in(report, types, qml_types, shown=lambda path: path):
    problems = []
    for entry in report:
        path = entry["filename"]
        with open(path, encoding="utf-8") as f:
            text = f.read()
        lines = text.splitlines()
        ids = set(ID.findall(text))
        for w in entry.get("warnings", []):
            where = f"{shown(path)}:{w.get('line', 0)}"
            m = NOT_FOUND.match(w["message"])
            if m:
                member, type_name = m.groups()
                cpp = types.own(type_name)
                if cpp is not None and not types.has(cpp, member):
                    problems.append(f"{where}: {cpp} has no {member}")
                elif cpp is None and type_name in qml_types:
                    problems.append(f"{where}: {type_name} has no {member}")
            elif w["message"] == "Unqualified access" and w.get("line"):
                start = w["column"] - 1
                name = lines[w["line"] - 1][start:start + w["length"]]
                # An id of the file, reached from a component of it, is fine.
                if name not in ids:
                    problems.append(f"{where}: {name} is no id of this file")
    return problems


def scan(qmllint, build, app_dir):
    files = sorted(glob.glob(os.path.join(app_dir, "**", "*.qml"), recursive=True))
    report = lint(qmllint, build, files)
    types = load_types(build)
    return unreachable_enum_values(types) + problems_in(report, types, own_qml_types(build),
                                                        lambda p: os.path.relpath(p, app_dir))


SELF_TEST = {
    # An enum value spelled otherwise than the C++ enum, and a property it does not have.
    "Wrong.qml": """import QtQuick
import ZelvoView
Item {
    ParentalSectionController { id: controller }
    visible: controller.mode === ParentalSectionController.Adult
    opacity: controller.brightness
    width: missing.width
}
""",
    # What qmllint 6.4 reports although it is there.
    "Right.qml": """import QtQuick
import ZelvoView
Item {
    id: page
    ParentalSectionController { id: controller }
    visible: controller.mode === ParentalSectionController.GrownUp
    property string label: AppStringsX.tr(controller.unlocked ? "unlock" : "cancel")
    function again() { RestartWidget.restart(page) }
    Component {
        id: row
        Item { width: page.width }
    }
}
""",
}


# A type of the module with an enum whose first value QML cannot reach.
SELF_TEST_TYPES = """import QtQuick.tooling 1.2
Module {
    Component {
        file: "loudness.h"
        name: "zv::Loudness"
        accessSemantics: "reference"
        prototype: "QObject"
        exports: ["ZelvoView/Loudness 1.0"]
        Enum {
            name: "Level"
            values: ["quiet", "Loud"]
        }
    }
}
"""


def self_test(qmllint, build):
    with tempfile.TemporaryDirectory() as top:
        made_up = Types()
        path = os.path.join(top, "loudness.qmltypes")
        with open(path, "w", encoding="utf-8") as f:
            f.write(SELF_TEST_TYPES)
        made_up.read(path)
        os.remove(path)
        unreachable = unreachable_enum_values(made_up)
        if unreachable != ["zv::Loudness: QML cannot reach the enum value quiet; start it upper case"]:
            print("self-test: enum values caught", unreachable)
            return 1
        for name, body in SELF_TEST.items():
            with open(os.path.join(top, name), "w", encoding="utf-8") as f:
                f.write(body)
        files = sorted(os.path.join(top, name) for name in SELF_TEST)
        found = sorted(problems_in(lint(qmllint, build, files), load_types(build), own_qml_types(build),
                                   lambda p: os.path.relpath(p, top)))
    expected = [
        "Wrong.qml:5: zv::ParentalSectionController has no Adult",
        "Wrong.qml:6: zv::ParentalSectionController has no brightness",
        "Wrong.qml:7: missing is no id of this file",
    ]
    if found != expected:
        print("self-test: caught", found, "expected", expected, sep="\n  ")
        return 1
    print("self-test: missing and lower-case enum values, properties and ids are caught")
    return 0


def main(argv):
    args = argv[1:]
    try:
        qmllint = args[args.index("--qmllint") + 1]
        build = args[args.index("--build") + 1]
    except (ValueError, IndexError):
        print(__doc__)
        return 2
    if "--self-test" in args:
        return self_test(qmllint, build)
    app_dir = args[-1]
    problems = scan(qmllint, build, app_dir)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} name(s) in the QML that are not there")
        return 1
    print("every name the QML uses on the module's types is there")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
