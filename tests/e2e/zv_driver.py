"""Drives the real program for whole-program tests.

A Session is one throwaway machine: an Xvfb display, a fresh HOME with its XDG folders, and a
private D-Bus session with an unlocked gnome-keyring, so saved logins work. Each start of the
program in it is an App: keys go to its window through XTEST (after the window has the input
focus: there is no window manager to give it), its log is read for the lines ScreenTrace writes
("SCREEN <name>", "SCREEN <name> first frame <N> ms after process start"), and screenshots are
taken with ffmpeg's x11grab into the session's artefact folder.

    with Session("first_run", artefacts) as s:
        app = s.start(zelvoview)
        app.wait_screen("disclaimer")
        app.keys("Return")
        app.wait_screen("onboarding")
        app.screenshot("onboarding")
        app.stop()
"""

import json
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
KEYRING_PASSWORD = b"throwaway"


class DriverError(AssertionError):
    pass


def _read_line(stream, timeout, what):
    """One line from a pipe, or DriverError after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    data = b""
    fd = stream.fileno()
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0:
            raise DriverError(f"{what}: no answer within {timeout} s (got {data!r})")
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            continue
        chunk = os.read(fd, 1)
        if not chunk:
            raise DriverError(f"{what}: ended before answering (got {data!r})")
        data += chunk
    return data.decode().strip()


def _end(proc, timeout=5):
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


class Frame:
    """One screenshot as rows of RGB bytes."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def crop(self, x, y, width, height):
        rows = (self.rgb[((y + r) * self.width + x) * 3:((y + r) * self.width + x + width) * 3] for r in range(height))
        return Frame(width, height, b"".join(rows))

    def png(self):
        raw = b"".join(b"\x00" + self.rgb[y * self.width * 3:(y + 1) * self.width * 3] for y in range(self.height))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")


class Session:
    def __init__(self, name, artefacts, width=1600, height=1000):
        self.name = name
        self.width, self.height = width, height
        self.artefacts = os.path.join(artefacts, name)
        shutil.rmtree(self.artefacts, ignore_errors=True)
        os.makedirs(self.artefacts)
        self.root = tempfile.mkdtemp(prefix=f"zv-e2e-{name}-")
        self.home = os.path.join(self.root, "home")
        self.config_home = os.path.join(self.home, ".config")
        self.data_home = os.path.join(self.home, ".local", "share")
        self.cache_home = os.path.join(self.home, ".cache")
        self.runtime_dir = os.path.join(self.root, "run")
        for d in (self.config_home, self.data_home, self.cache_home, self.runtime_dir):
            os.makedirs(d)
        os.chmod(self.runtime_dir, 0o700)
        self._xvfb = self._dbus = self._keyring = None
        self._apps = []
        self._shots = 0
        try:
            self._start_display()
            self._start_bus_and_keyring()
        except BaseException:
            self.close()
            raise

    # Where the program keeps its files under this HOME (no organisation name, application
    # name "zelvoview").
    @property
    def prefs_path(self):
        return os.path.join(self.config_home, "zelvoview", "preferences.json")

    @property
    def db_path(self):
        return os.path.join(self.data_home, "zelvoview", "zelvoview.sqlite")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _base_env(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("XDG_", "DBUS_", "QT_", "GNOME_KEYRING", "WAYLAND_"))
               and k not in ("DISPLAY", "XAUTHORITY", "SSH_AUTH_SOCK")}
        env.update(HOME=self.home, XDG_CONFIG_HOME=self.config_home, XDG_DATA_HOME=self.data_home,
                   XDG_CACHE_HOME=self.cache_home, XDG_RUNTIME_DIR=self.runtime_dir)
        return env

    def env(self):
        """What the program runs with: this display and bus, the screen and font lines on."""
        env = self._base_env()
        env.update(self._bus_env)
        env.update(DISPLAY=self.display, QT_QPA_PLATFORM="xcb", QT_LOGGING_RULES="zv.ui.info=true;zv.fonts.info=true",
                   LANG="C.UTF-8", LC_ALL="C.UTF-8")
        return env

    def _start_display(self):
        read_end, write_end = os.pipe()
        log = open(os.path.join(self.artefacts, "xvfb.log"), "wb")
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{self.width}x{self.height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=log, stderr=log)
        os.close(write_end)
        with os.fdopen(read_end, "rb", buffering=0) as pipe:
            self.display = ":" + _read_line(pipe, 20, "Xvfb")

    def _start_bus_and_keyring(self):
        env = self._base_env()
        log = open(os.path.join(self.artefacts, "dbus.log"), "wb")
        self._dbus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                      stdout=subprocess.PIPE, stderr=log, env=env)
        address = _read_line(self._dbus.stdout, 10, "dbus-daemon")
        self._bus_env = {"DBUS_SESSION_BUS_ADDRESS": address}
        env.update(self._bus_env)
        # Without a display the keyring cannot wait on an unlock prompt; it creates and unlocks
        # the login keyring with the password it reads.
        self._keyring = subprocess.Popen(
            ["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        self._keyring.stdin.write(KEYRING_PASSWORD)
        self._keyring.stdin.close()
        self._wait_for_bus_name("org.freedesktop.secrets", env)

    def _wait_for_bus_name(self, name, env, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            out = subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                 "org.freedesktop.DBus.NameHasOwner", f"string:{name}"],
                env=env, capture_output=True, text=True).stdout
            if "boolean true" in out:
                return
            time.sleep(0.1)
        raise DriverError(f"{name} did not appear on the session bus")

    def secret_lookup(self, name):
        """The text the keyring holds under the program's key `name`, or None. The keychain
        library names the key in one of the item's attributes."""
        env = self._base_env()
        env.update(self._bus_env)
        for attribute in ("user", "username", "key"):
            out = subprocess.run(["secret-tool", "search", "--all", "--unlock", attribute, name],
                                 env=env, capture_output=True, text=True, timeout=20).stdout
            for line in out.splitlines():
                if line.startswith("secret = "):
                    return line[len("secret = "):]
        return None

    def secret_store(self, name, value):
        """Stores `value` under the program's key `name` as its keychain library does: an item
        of the default collection labelled with the program's name, whose attributes name the
        library's schema, the key ("user"), the program ("server") and the text's form."""
        env = self._base_env()
        env.update(self._bus_env)
        subprocess.run(["secret-tool", "store", "--label", "ZelvoView Pro", "xdg:schema", "org.qt.keychain",
                        "user", name, "server", "ZelvoView Pro", "type", "plaintext"],
                       input=value, env=env, capture_output=True, text=True, timeout=20, check=True)
        if self.secret_lookup(name) != value:
            raise DriverError(f"the keyring does not give back what was stored under {name}")

    def seed_prefs(self, values):
        """Writes the preferences file as the program stores it: each key holds a one-member
        object naming the value's type."""
        def typed(v):
            if isinstance(v, bool):
                return {"bool": v}
            if isinstance(v, int):
                return {"int": str(v)}
            if isinstance(v, float):
                return {"double": v}
            if isinstance(v, str):
                return {"string": v}
            if isinstance(v, (list, tuple)):
                return {"stringList": list(v)}
            raise TypeError(f"no preference type for {v!r}")

        current = self.read_prefs()
        current.update(values)
        os.makedirs(os.path.dirname(self.prefs_path), exist_ok=True)
        with open(self.prefs_path, "w") as f:
            json.dump({k: typed(v) for k, v in current.items()}, f)

    def read_prefs(self):
        """The preferences as plain values; {} when there is no file yet."""
        try:
            with open(self.prefs_path) as f:
                stored = json.load(f)
        except FileNotFoundError:
            return {}
        out = {}
        for key, box in stored.items():
            (kind, value), = box.items()
            out[key] = int(value) if kind == "int" else value
        return out

    def start(self, program, args=(), label="zelvoview", env=None, stdout=False):
        """`env` adds variables; with `stdout` the program's standard output goes to its own
        file (App.stdout_lines) and only standard error to the log."""
        app = App(self, program, list(args), f"{label}-{len(self._apps) + 1}", env or {}, stdout)
        self._apps.append(app)
        return app

    def start_peer(self, program, label, env=None):
        """The sync peer (zv_sync_peer) in this session, driven by commands: a Peer."""
        peer = Peer(self, program, f"{label}-{len(self._apps) + 1}", env or {})
        self._apps.append(peer)
        return peer

    def next_shot(self, label):
        self._shots += 1
        return os.path.join(self.artefacts, f"{self._shots:02d}-{label}.png")

    def close(self):
        for app in self._apps:
            app.kill()
        _end(self._keyring)
        _end(self._dbus)
        _end(self._xvfb)
        shutil.rmtree(self.root, ignore_errors=True)


class App:
    """One run of the program in a session."""

    def __init__(self, session, program, args, label, extra_env, own_stdout):
        self.session = session
        self.log_path = os.path.join(session.artefacts, f"{label}.log")
        self.stdout_path = os.path.join(session.artefacts, f"{label}.stdout") if own_stdout else None
        self._log = open(self.log_path, "wb")
        self._stdout = open(self.stdout_path, "wb") if own_stdout else None
        self.started = time.monotonic()
        env = session.env()
        env.update(extra_env)
        self.proc = subprocess.Popen([os.path.abspath(program)] + args, env=env,
                                     stdout=self._stdout or self._log,
                                     stderr=self._log if own_stdout else subprocess.STDOUT, cwd=session.home)
        self._seen = 0  # log lines already matched past
        self._window = None

    # --- log -------------------------------------------------------------------------------

    def log_lines(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace").splitlines()

    def stdout_lines(self):
        with open(self.stdout_path, "rb") as f:
            return f.read().decode(errors="replace").splitlines()

    def _fail(self, message):
        tail = "\n".join(self.log_lines()[-40:])
        raise DriverError(f"{message}\n--- last lines of {self.log_path} ---\n{tail}")

    def mark(self):
        """Where the log stands now, for a wait_log whose line may come before a line waited
        for in between (two screens of one page logging in either order)."""
        return self._seen

    def wait_log(self, pattern, timeout=30, since=None):
        """The first match of `pattern` in a log line after the last one matched (or after the
        mark `since`); later waits look only further on, so a sequence of waits checks the
        order."""
        regex = re.compile(pattern)
        deadline = time.monotonic() + timeout
        start = self._seen if since is None else since
        while True:
            lines = self.log_lines()
            for i in range(start, len(lines)):
                m = regex.search(lines[i])
                if m:
                    self._seen = max(self._seen, i + 1)
                    return m
            if self.proc.poll() is not None:
                self._fail(f"the program ended (status {self.proc.returncode}) before /{pattern}/")
            if time.monotonic() > deadline:
                self._fail(f"no /{pattern}/ within {timeout} s")
            time.sleep(0.05)

    def logged(self, pattern):
        """The first match of `pattern` anywhere in the log so far, or None."""
        regex = re.compile(pattern)
        for line in self.log_lines():
            m = regex.search(line)
            if m:
                return m
        return None

    def last_log(self, pattern):
        """Group 1 of the last match of `pattern` in the log so far, or None."""
        regex = re.compile(pattern)
        found = None
        for line in self.log_lines():
            m = regex.search(line)
            if m:
                found = m.group(1)
        return found

    def wait_screen(self, name, timeout=30):
        """Waits for "SCREEN <name>" and returns its detail ("" without one)."""
        m = self.wait_log(rf"\bSCREEN {re.escape(name)}(?:: (.*))?$", timeout)
        return m.group(1) or ""

    def wait_any_screen(self, names, timeout=30):
        """Waits for the first of several screens; returns its name."""
        alternatives = "|".join(re.escape(n) for n in names)
        return self.wait_log(rf"\bSCREEN ({alternatives})(?:: .*)?$", timeout).group(1)

    def wait_first_frame(self, name, timeout=30):
        """Milliseconds from process start to the first frame that showed `name`."""
        m = self.wait_log(rf"\bSCREEN {re.escape(name)} first frame (-?\d+) ms after process start", timeout)
        return int(m.group(1))

    def expect_no_screen(self, name, seconds):
        """Fails when "SCREEN <name>" appears within `seconds` after the last line matched."""
        regex = re.compile(rf"\bSCREEN {re.escape(name)}(?::|$)")
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if any(regex.search(line) for line in self.log_lines()[self._seen:]):
                self._fail(f"SCREEN {name} appeared")
            time.sleep(0.1)

    # --- window and keys -------------------------------------------------------------------

    def _x(self, *args, check=True):
        return subprocess.run(["xdotool", *args], env=self.session.env(), capture_output=True, text=True,
                              timeout=20, check=check).stdout.strip()

    def window(self, timeout=30):
        if self._window:
            return self._window
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                self._fail(f"the program ended (status {self.proc.returncode}) before its window appeared")
            found = self._x("search", "--name", "^ZelvoView Pro$", check=False).split()
            if found:
                self._window = found[0]
                return self._window
            time.sleep(0.1)
        self._fail("no window titled 'ZelvoView Pro' appeared")

    def focus(self):
        """Gives the window the input focus; without a window manager nobody else does."""
        window = self.window()
        for _ in range(50):
            if self._x("getwindowfocus", check=False) == window:
                return
            self._x("windowfocus", window, check=False)
            time.sleep(0.1)
        self._fail("the window did not get the input focus")

    def keys(self, *names, pause=0.25):
        """Presses each key (xdotool names: Return, Escape, Down, Right, Tab …) in turn, with
        time in between for focus moves and their animations."""
        self.focus()
        for name in names:
            self._x("key", "--clearmodifiers", name)
            time.sleep(pause)

    def burst(self, name, count, delay_ms=80, pause=0.5):
        """Presses one key `count` times from a single xdotool, `delay_ms` apart: the presses
        reach the program within a span that a busy machine does not stretch by a process
        start per key."""
        self.focus()
        self._x("key", "--clearmodifiers", "--delay", str(delay_ms), *([name] * count))
        time.sleep(pause)

    def click(self, x, y, pause=0.5):
        """A left click at a point of the window (window pixels)."""
        window = self.window()
        self.focus()
        self._x("mousemove", "--window", window, str(x), str(y))
        self._x("click", "1")
        time.sleep(pause)

    def park_pointer(self):
        """Moves the pointer to the screen's bottom-right corner, where it covers no text and
        hovers nothing that the screenshots are about."""
        self._x("mousemove", str(self.session.width - 1), str(self.session.height - 1))

    def type_text(self, text, pause=0.3):
        self.focus()
        self._x("type", "--clearmodifiers", "--delay", "40", "--", text)
        time.sleep(pause)

    def close_button(self):
        """What a window manager's close button sends: WM_DELETE_WINDOW."""
        subprocess.run(["python3", os.path.join(HERE, "x11_close_window.py"), self.window()],
                       env=self.session.env(), check=True, timeout=20)

    # --- screenshots -----------------------------------------------------------------------

    def grab(self):
        s = self.session
        out = subprocess.run(
            ["ffmpeg", "-loglevel", "error", "-f", "x11grab", "-video_size", f"{s.width}x{s.height}",
             "-i", f"{s.display}+0,0", "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
            env=s.env(), capture_output=True, timeout=30)
        if out.returncode != 0 or len(out.stdout) != s.width * s.height * 3:
            raise DriverError(f"ffmpeg could not grab the screen: {out.stderr.decode(errors='replace')}")
        return Frame(s.width, s.height, out.stdout)

    def screenshot(self, label):
        """Keeps the screen as <n>-<label>.png among the artefacts; returns the frame."""
        return self.keep(self.grab(), label)

    def keep(self, frame, label):
        """Keeps a frame (a part of a screenshot) as <n>-<label>.png among the artefacts."""
        with open(self.session.next_shot(label), "wb") as f:
            f.write(frame.png())
        return frame

    # --- ending ----------------------------------------------------------------------------

    def alive(self):
        return self.proc.poll() is None

    def send(self, signo):
        self.proc.send_signal(signo)

    def wait_exit(self, timeout=30):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self._fail(f"the program did not end within {timeout} s")

    def stop(self, timeout=30):
        """Ends the program the way the system does (SIGTERM, through the quit sequence) and
        checks that it ended well."""
        if not self.alive():
            self._fail(f"the program had already ended (status {self.proc.returncode})")
        self.send(signal.SIGTERM)
        status = self.wait_exit(timeout)
        if status != 0:
            self._fail(f"the program ended with status {status} after SIGTERM")

    def kill(self):
        _end(self.proc)
        self._log.close()
        if self._stdout:
            self._stdout.close()


class Peer:
    """The host program that takes one JSON command per line on standard input and answers
    each with one line "PEER <JSON>" on standard output; its log goes to <label>.log.

        peer("fav_add", kind="channel", id="101", playlist=playlist_id)
    """

    def __init__(self, session, program, label, extra_env):
        self.label = label
        self.log_path = os.path.join(session.artefacts, f"{label}.log")
        self._log = open(self.log_path, "wb")
        env = session.env()
        env.update(extra_env)
        self.proc = subprocess.Popen([os.path.abspath(program)], env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=self._log, cwd=session.home)

    def send(self, cmd, **fields):
        """Sends a command without waiting for its answer (answer() reads it)."""
        self.proc.stdin.write((json.dumps({"cmd": cmd, **fields}) + "\n").encode())
        self.proc.stdin.flush()

    def answer(self, what="an answer", timeout=60):
        """The next answer; DriverError when it says the command failed."""
        while True:
            line = _read_line(self.proc.stdout, timeout, f"{self.label}: {what}")
            if line.startswith("PEER "):
                break
        reply = json.loads(line[len("PEER "):])
        if not reply.get("ok"):
            raise DriverError(f"{self.label}: {what} failed: {reply.get('error')}")
        return reply

    def __call__(self, cmd, timeout=60, **fields):
        self.send(cmd, **fields)
        return self.answer(cmd, timeout)

    def log_lines(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace").splitlines()

    def kill(self):
        _end(self.proc)
        self._log.close()


class Standins:
    """The stand-in panels and M3U host (zv_standins) on loopback."""

    def __init__(self, program, artefacts, env=None):
        self._log = open(os.path.join(artefacts, "standins.log"), "wb")
        self.proc = subprocess.Popen([os.path.abspath(program)], stdout=subprocess.PIPE, stderr=self._log,
                                     env={**os.environ, **(env or {})})
        try:
            # The first start in a build folder also makes the test media.
            self.addresses = json.loads(_read_line(self.proc.stdout, 180, "zv_standins"))
        except BaseException:
            self.close()
            raise

    def __getitem__(self, key):
        return self.addresses[key]

    # --- the maker's service stand-in ("service", for ZV_SERVICE_BASE) --------------------

    def _control(self, path, method="GET"):
        import urllib.request
        request = urllib.request.Request(self.addresses["control"] + path, method=method)
        with urllib.request.urlopen(request, timeout=10) as reply:
            return json.loads(reply.read().decode())

    def arm_heartbeat(self, key, value=True, device=None):
        """Adds `key` with the JSON `value` to the next heartbeat answer only."""
        import urllib.parse
        query = {"key": key, "value": json.dumps(value)}
        if device:
            query["device"] = device
        self._control("service/arm?" + urllib.parse.urlencode(query), method="POST")

    def set_service_answer(self, name, answer):
        """What the service stand-in answers at `name` ("recording-orders") from now on."""
        import urllib.parse
        query = {"path": name, "json": json.dumps(answer, separators=(",", ":"))}
        self._control("service/answer?" + urllib.parse.urlencode(query), method="POST")

    def service_calls(self, name=None):
        """The calls the service stand-in received ({path, status, query, body, answer}), oldest
        first; `name` ("heartbeat") keeps those to one path."""
        import urllib.parse
        return self._control("service/calls" + ("?" + urllib.parse.urlencode({"path": name}) if name else ""))

    def issued_keys(self):
        """Every device key the service stand-in issued."""
        return self._control("service/keys")

    def link_code(self, device):
        """The link code and PIN the service stand-in holds for `device`: {"code", "pin"}."""
        import urllib.parse
        return self._control("service/link-code?" + urllib.parse.urlencode({"device": device}))

    def set_fault(self, path, status=0, device=None, times=None, skip=None, action=None, delay=None):
        """What the service stand-in does at `path` ("device-remove") instead of answering:
        `status` with an empty body, or with only `delay` (ms) the normal answer held back;
        for one device, one body "action", past `skip` calls, `times` calls (else until
        cleared)."""
        import urllib.parse
        query = {"path": path, "status": status}
        for key, value in (("device", device), ("times", times), ("skip", skip), ("action", action), ("delay", delay)):
            if value is not None:
                query[key] = value
        self._control("service/fault?" + urllib.parse.urlencode(query), method="POST")

    def clear_fault(self, path):
        self.set_fault(path)

    def sync_snapshot(self, device):
        """The sync state the service stand-in holds for `device` (its last push, less removals)."""
        import urllib.parse
        return self._control("service/snapshot?" + urllib.parse.urlencode({"device": device}))

    def deletion_log(self):
        """Every deletion the account's devices published, oldest first, with kind, cursor, by."""
        return self._control("service/deletions")

    def live_requests(self):
        """The panel's live stream requests, oldest first: {"user", "stream", "at"}."""
        return self._control("live")

    def video_log(self):
        """What the video service stand-in's player page did, oldest first: {"kind": "command",
        "name", "args"} and {"kind": "event", "name", "data"}."""
        return self._control("video/log")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        _end(self.proc)
        self._log.close()
