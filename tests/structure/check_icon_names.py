#!/usr/bin/env python3
"""Checks that every icon name written in the QML of app/ is in the icon table.

    check_icon_names.py APP_DIR     prints each name the table lacks, where it is written; exit 1
                                    if there is any
    check_icon_names.py --self-test shows on a small made-up tree which writings are caught

A name the table lacks draws as a dot and logs `no icon named`, so the place looks empty. The
table is the list of {"name", 0x...} entries in widgets/zelvo_icons.cpp.

Names reach ZelvoIcon's `name` directly or through properties of the project's components
(`icon`, `fallbackIcon`, an inline component's `iconName` ...). Those properties are found, not
listed: a property is an icon property when its value flows into an icon property of an object
inside its component, through a binding or an alias, until nothing more is found. Every string
literal in the value of an icon property is then a name: in a binding, in a property's default,
in a key of that name inside a JavaScript object (model rows such as {icon: "add"}), in what a
function of the same file returns when the value calls it, and in ZelvoIcons.glyph("...").
Strings that are compared (kind === "live") or passed to another call are not names.
"""
import os
import re
import sys
import tempfile

TABLE_ENTRY = re.compile(r'\{\s*"([a-z0-9_]+)"\s*,\s*0x[0-9a-fA-F]+')
KEY = re.compile(r"([A-Za-z_]\w*)\s*:(?!:)")
DECLARATION = re.compile(r"(?:(?:readonly|required|default)\s+)*property\s+[\w<>.]+\s+(\w+)\s*(:)?")
ALIAS = re.compile(r"property\s+alias\s+(\w+)\s*:\s*(\w+)\.(\w+)")
COMPONENT = re.compile(r"component\s+(\w+)\s*:\s*$")
OBJECT_BEFORE_BRACE = re.compile(r"([A-Z][\w.]*)(?:\s+on\s+[\w.]+)?\s*$")
ID = re.compile(r"\bid\s*:\s*(\w+)")
FUNCTION = re.compile(r"function\s+(\w+)\s*\([^)]*\)\s*(?::\s*\w+\s*)?\{")
CALL = re.compile(r"(\w+)\s*\(")
GLYPH_CALL = re.compile(r"ZelvoIcons\.glyph\(\s*(\"[^\"]*\"|'[^']*')\s*\)")
IDENT = re.compile(r"[A-Za-z_]\w*")
COMPARISON = re.compile(r"(===|!==|==|!=)\s*$")
COMPARED = re.compile(r"^\s*(===|!==|==|!=)")
CONTINUES_AFTER = ("?", ":", "||", "&&", "+", "-", "(", "[", ",", "=>", "??")
CONTINUES_BEFORE = ("?", ":", ".", "+", "||", "&&", "??", ")", "]")


def table_names(app_dir):
    with open(os.path.join(app_dir, "widgets", "zelvo_icons.cpp"), encoding="utf-8") as f:
        return set(TABLE_ENTRY.findall(f.read()))


def string_end(text, i):
    """Where the string literal that opens at `i` ends: the index just past its closing quote."""
    quote, j, n = text[i], i + 1, len(text)
    while j < n and text[j] != quote:
        j += 2 if text[j] == "\\" else 1
    return j + 1


def strip_comments(text):
    """The text with comments blanked out (line breaks kept), strings untouched."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c in "\"'`":
            j = string_end(text, i)
            out.append(text[i:j])
            i = j
        elif text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


class QmlFile:
    """One QML file, read into what the check needs: its objects' types at every place, its
    bindings and object keys, declarations, aliases, ids and functions."""

    def __init__(self, path, rel):
        self.path = path
        self.rel = rel
        self.type = os.path.splitext(os.path.basename(path))[0]
        with open(path, encoding="utf-8", errors="replace") as f:
            self.text = strip_comments(f.read())
        self.bases = {}        # component type -> its base type
        self.declared = {}     # component type -> property names declared inside it
        self.aliases = []      # (component, alias, id, property)
        self.ids = {}          # id -> object type
        self.functions = {}    # function name -> (start, end) of its body
        self._starts = set()
        self.keys = []         # (position, owner types or None for a JS object, component, key, value start)
        self.declarations = [] # (position, owner types, component, name, value start or None)
        self._scan()

    def _scan(self):
        text, n = self.text, len(self.text)
        # Each entry: (kind, owner types, component) with kind "obj", "js", "arr" or "paren".
        stack = []
        pending_component = None
        i = 0
        while i < n:
            c = text[i]
            if c in "\"'`":
                i = string_end(text, i)
                continue
            if c == "{":
                before = text[max(0, text.rfind("\n", 0, i) + 1):i]
                m = OBJECT_BEFORE_BRACE.search(before)
                f = FUNCTION.search(text, max(0, text.rfind("\n", 0, i) + 1), i + 1)
                opens_function = bool(f and f.end() == i + 1)
                if opens_function:
                    self.functions[f.group(1)] = (i + 1, self._closing(i))
                if m and not opens_function:
                    base = m.group(1).split(".")[-1]
                    inline = COMPONENT.search(before[:m.start()])
                    if not stack:
                        component, owners = self.type, (self.type, base)
                        self.bases[self.type] = base
                    elif inline:
                        component, owners = inline.group(1), (inline.group(1), base)
                        self.bases[inline.group(1)] = base
                    else:
                        component, owners = stack[-1][2], (base,)
                    stack.append(("obj", owners, component))
                    self._object_start(i + 1, owners, component)
                else:
                    stack.append(("js", None, stack[-1][2] if stack else self.type))
                    self._js_start(i + 1, stack[-1][2])
                i += 1
                continue
            if c in "[(":
                stack.append(("arr" if c == "[" else "paren", None, stack[-1][2] if stack else self.type))
                i += 1
                continue
            if c in "}])":
                if stack:
                    stack.pop()
                i += 1
                continue
            if stack and stack[-1][0] == "obj" and c in "\n;":
                self._object_start(i + 1, stack[-1][1], stack[-1][2])
            elif stack and stack[-1][0] == "js" and c == ",":
                self._js_start(i + 1, stack[-1][2])
            i += 1

    def _closing(self, open_at):
        depth, i, text = 0, open_at, self.text
        while i < len(text):
            c = text[i]
            if c in "\"'`":
                i = string_end(text, i)
                continue
            if c in "{[(":
                depth += 1
            elif c in "}])":
                depth -= 1
                if depth == 0:
                    return i
            i += 1
        return len(text)

    def _object_start(self, at, owners, component):
        """A statement of an object may start at `at`: a binding, a declaration or an id."""
        text = self.text
        j = at
        while j < len(text) and text[j] in " \t\r\n":
            j += 1
        if j in self._starts:
            return
        self._starts.add(j)
        d = DECLARATION.match(text, j)
        if d:
            self.declared.setdefault(component, set()).add(d.group(1))
            a = ALIAS.match(text, j + d.group(0).find("property"))
            if a:
                self.aliases.append((component, a.group(1), a.group(2), a.group(3)))
            self.declarations.append((j, owners, component, d.group(1), d.end() if d.group(2) else None))
            return
        k = KEY.match(text, j)
        if not k:
            return
        if k.group(1) == "id":
            ident = IDENT.match(text, k.end() + len(text[k.end():]) - len(text[k.end():].lstrip(" \t")))
            if ident:
                self.ids[ident.group(0)] = owners[-1]
            return
        self.keys.append((j, owners, component, k.group(1), k.end()))

    def _js_start(self, at, component):
        """A key of a JavaScript object may start at `at`."""
        k = KEY.match(self.text, at + len(self.text[at:]) - len(self.text[at:].lstrip()))
        if k:
            self.keys.append((k.start(), None, component, k.group(1), k.end()))

    def value_end(self, start):
        """Where the value that starts at `start` ends: a line break that the value does not
        carry on past, a `;` or `,`, or the bracket that closes around it."""
        text, n = self.text, len(self.text)
        depth, i = 0, start
        while i < n:
            c = text[i]
            if c in "\"'`":
                i = string_end(text, i)
                continue
            if c in "{[(":
                depth += 1
            elif c in "}])":
                if depth == 0:
                    return i
                depth -= 1
            elif depth == 0 and c in ";,":
                return i
            elif depth == 0 and c == "\n":
                done = text[start:i].rstrip()
                rest = text[i:].lstrip()
                if done and not done.endswith(CONTINUES_AFTER) and not rest.startswith(CONTINUES_BEFORE):
                    return i
            i += 1
        return n

    def value(self, start):
        return self.text[start:self.value_end(start)]


def literals(value):
    """The strings of a value that stand as values: not compared, not another call's argument."""
    out = []
    i, n = 0, len(value)
    calls = []  # for each open parenthesis: whether it opens a call
    while i < n:
        c = value[i]
        if c in "\"'":
            j = string_end(value, i) - 1
            in_call = any(calls)
            if not in_call and not COMPARISON.search(value[:i]) and not COMPARED.match(value[j + 1:]):
                out.append(value[i + 1:j])
            i = j + 1
            continue
        if c == "(":
            calls.append(bool(re.search(r"[\w$]\s*$", value[:i])))
        elif c == ")" and calls:
            calls.pop()
        i += 1
    return [s for s in out if s]


def results(value):
    """The names a value can give as its result: not a condition, a comparison's side, a call,
    a call's argument or the object a member is read from."""
    depth_in_call = 0
    calls = []
    for m in re.finditer(r"[A-Za-z_]\w*|\(|\)|\"(?:\\.|[^\"\\])*\"|'(?:\\.|[^'\\])*'", value):
        token = m.group(0)
        if token == "(":
            is_call = bool(re.search(r"[\w$]\s*$", value[:m.start()]))
            calls.append(is_call)
            depth_in_call += is_call
            continue
        if token == ")":
            if calls:
                depth_in_call -= calls.pop()
            continue
        if token[0] in "\"'" or depth_in_call:
            continue
        after = value[m.end():].lstrip()
        before = value[:m.start()].rstrip()
        if after.startswith(("?", ".", "(", "&&", "<", ">", "===", "!==", "==", "!=")) and not after.startswith(("??", "?.")):
            continue
        if COMPARISON.search(before + " ") or before.endswith(("<", ">", "<=", ">=")):
            continue
        yield token


def icon_properties(files):
    """Component type -> its icon properties (inherited ones included)."""
    bases = {}
    for f in files:
        bases.update(f.bases)
    own = {"ZelvoIcon": {"name"}}

    def resolved(type_name, seen=()):
        props = set(own.get(type_name, ()))
        base = bases.get(type_name)
        if base and base != type_name and base not in seen:
            props |= resolved(base, seen + (type_name,))
        return props

    def is_icon(owners, key):
        return any(key in resolved(t) for t in owners)

    changed = True
    while changed:
        changed = False
        for f in files:
            for _, owners, component, key, start in f.keys:
                if owners is None or not is_icon(owners, key):
                    continue
                names = set(results(f.value(start)))
                new = (names & f.declared.get(component, set())) - own.get(component, set())
                if new:
                    own.setdefault(component, set()).update(new)
                    changed = True
            for component, alias, ident, prop in f.aliases:
                target = f.ids.get(ident)
                if target and prop in resolved(target) and alias not in own.get(component, set()):
                    own.setdefault(component, set()).add(alias)
                    changed = True
    return {t: resolved(t) for t in set(own) | set(bases)}


def used_names(files):
    """(name, "file:line") for every literal icon name."""
    props = icon_properties(files)
    # JavaScript objects have no type to ask; a key named like an icon property of some
    # component (but `name`, which most things have) carries an icon name.
    anywhere = set().union(*props.values()) - {"name"}
    found = []

    def line_of(f, at):
        return f"{f.rel}:{f.text.count(chr(10), 0, at) + 1}"

    def collect(f, at, value):
        for s in literals(value):
            found.append((s, line_of(f, at)))
        for call in CALL.finditer(value):
            body = f.functions.get(call.group(1))
            if body:
                inner = f.text[body[0]:body[1]]
                for r in re.finditer(r"\breturn\b", inner):
                    collect(f, body[0] + r.start(), f.value(body[0] + r.end()))

    for f in files:
        for at, owners, component, key, start in f.keys:
            icon = key in anywhere if owners is None else any(key in props.get(t, ()) for t in owners)
            if icon:
                collect(f, at, f.value(start))
        for at, owners, component, name, start in f.declarations:
            if start is not None and any(name in props.get(t, ()) for t in owners + (component,)):
                collect(f, at, f.value(start))
        for m in GLYPH_CALL.finditer(f.text):
            if m.group(1)[1:-1]:
                found.append((m.group(1)[1:-1], line_of(f, m.start())))
    return found


def read_tree(app_dir):
    files = []
    for root, _, names in os.walk(app_dir):
        for name in sorted(names):
            if name.endswith(".qml"):
                full = os.path.join(root, name)
                files.append(QmlFile(full, os.path.relpath(full, app_dir)))
    return files


def missing(app_dir):
    known = table_names(app_dir)
    return [(name, where) for name, where in used_names(read_tree(app_dir)) if name not in known]


SELF_TEST_TREE = {
    "widgets/zelvo_icons.cpp": 'constexpr Icon kIcons[] = {\n    {"add", 0xe145, u\'+\'},\n    {"movie", 0xe02c, 0},\n'
                               '    {"search", 0xe8b6, 0},\n    {"star", 0xe838, 0},\n};\n',
    "widgets/ZelvoIcon.qml": "Text {\n    property string name\n    text: ZelvoIcons.glyph(name)\n}\n",
    # An icon property through a binding, with a default; an alias of it.
    "widgets/Tile.qml": 'Item {\n    id: tile\n    property string icon: "gone_default"\n    ZelvoIcon { name: tile.icon }\n}\n',
    "widgets/Poster.qml": "Item {\n    property alias fallbackIcon: inner.icon\n    property string name\n"
                          "    Tile { id: inner }\n}\n",
    "features/a/Screen.qml": "\n".join([
        "Item {",
        "    // ZelvoIcon { name: \"commented_out\" }",
        '    ZelvoIcon { name: "add"; size: 20 }',
        "    ZelvoIcon {",
        '        name: kind === "live" ? "gone_ternary" : (kind === "movie" ? "movie"',
        '                                                                 : "gone_wrapped")',
        "    }",
        '    Tile { icon: "star" }',
        '    Poster { fallbackIcon: "gone_alias"; name: "Not an icon" }',
        '    Text { text: AppStringsX.tr("gone_call") }',
        '    Repeater { model: [{ icon: "gone_row", label: "Row" }, { icon: "search" }] }',
        "    Tile { icon: root.pick(kind) }",
        '    function pick(k) {',
        '        if (k === "x")',
        '            return "gone_returned"',
        '        return "movie"',
        "    }",
        '    Text { text: ZelvoIcons.glyph("gone_glyph") }',
        "    component Button: Item {",
        "        required property string iconName",
        "        ZelvoIcon { name: parent.iconName }",
        "    }",
        '    Button { iconName: "gone_inline" }',
        "}",
        "",
    ]),
}


def self_test():
    with tempfile.TemporaryDirectory() as top:
        for rel, body in SELF_TEST_TREE.items():
            os.makedirs(os.path.join(top, os.path.dirname(rel)), exist_ok=True)
            with open(os.path.join(top, rel), "w") as f:
                f.write(body)
        found = sorted(name for name, _ in missing(top))
    expected = sorted(["gone_default", "gone_ternary", "gone_wrapped", "gone_alias", "gone_row",
                       "gone_returned", "gone_glyph", "gone_inline"])
    if found != expected:
        print(f"self-test: caught {found}, expected {expected}")
        return 1
    print("self-test: names the table lacks are caught wherever they are written")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    app_dir = os.path.abspath(argv[1])
    problems = missing(app_dir)
    for name, where in problems:
        print(f'{where}: no icon named "{name}" in widgets/zelvo_icons.cpp')
    if problems:
        print(f"{len(problems)} icon name(s) the table lacks; they draw as a dot")
        return 1
    print(f"all {len(used_names(read_tree(app_dir)))} icon names written in QML are in the table")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
