"""What the end-to-end tests share: the program in a folder of its own under X, the windows it shows,
its menus and accessibility tree, what reaches the sound server, and a speech-dispatcher that the
test starts and stops by its process id.

Runs inside an X server (xvfb-run) with the session's sound server, which has the null sink "ci_null"
(scripts/session.sh starts one, for scripts/test.sh and scripts/ctest.sh).
"""
import array
import ctypes
import math
import os
import shutil
import signal
import subprocess
import tempfile
import time

RATE = 22050  # recorded mono, 16-bit: two bytes a sample
LOUD = 1500  # a peak above this is speech, not noise
BOX = "^tarvika$"  # the title of the program's message boxes
MAIN = "Tarvika Basic"  # in the main window's title in every language


def xdo(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True, timeout=30).stdout


def visible(name):
    """The visible windows whose title matches; none is no error."""
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], capture_output=True,
                          text=True, timeout=30).stdout.split()


def wait_until(condition, what, timeout=30):
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError(what)


def key(window, name):
    """A real key press for `window`, which gets the focus first."""
    xdo("windowfocus", "--sync", window)
    xdo("key", "--clearmodifiers", name)


def transient_for(window):
    """The window that `window` belongs to (as its window manager hint says), or None."""
    out = subprocess.run(["xprop", "-id", window, "WM_TRANSIENT_FOR"], capture_output=True, text=True,
                         timeout=10).stdout
    return str(int(out.split("#")[1].strip(), 16)) if "#" in out else None


def close_request(window):
    """What a window manager sends when the user closes a window with the mouse: WM_DELETE_WINDOW,
    sent straight to the program, so that no key is involved."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

    display = x11.XOpenDisplay(None)
    event = ClientMessage()
    event.type = 33  # ClientMessage
    event.window = int(window)
    event.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.format = 32
    event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, int(window), 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def start_openbox():
    """A light window manager: it gives new windows the focus and turns Alt+F4 into a close request.
    Waits until it manages the screen; returns its process."""
    wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 20
    while "window id" not in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
                                            text=True).stdout:
        if time.monotonic() > deadline:
            wm.kill()
            raise AssertionError("openbox did not start managing the screen")
        time.sleep(0.1)
    return wm


def no_auto_repeat():
    """Keys held a little long on a loaded machine must not repeat. Run it while another client is
    connected: the X server resets its settings when its last client leaves."""
    subprocess.run(["xset", "r", "off"], check=False, timeout=30)


def stop(process):
    if process is not None and process.poll() is None:
        process.kill()
        process.wait(timeout=10)


class Recorder:
    """Records the null sink's monitor into a file; the file's length tells the time."""

    def __init__(self, path, server=None):
        """`server`: the address of a sound server other than the session's."""
        self.path = path
        env = dict(os.environ, PULSE_SERVER=server) if server else None
        self.process = subprocess.Popen(["parec", "-d", "ci_null.monitor", "--format=s16le", f"--rate={RATE}",
                                         "--channels=1", "--latency-msec=20", path], env=env)
        wait_until(lambda: os.path.exists(path), "parec never started")

    def now(self):
        return os.path.getsize(self.path) // 2

    def samples(self, start, end=None):
        with open(self.path, "rb") as f:
            f.seek(start * 2)
            data = f.read(((end if end is not None else self.now()) - start) * 2)
        return array.array("h", data[: len(data) // 2 * 2])

    def peak(self, start, end=None):
        return max((abs(s) for s in self.samples(start, end)), default=0)

    def heard_since(self, start, timeout=5):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.peak(start) >= LOUD:
                return True
            time.sleep(0.1)
        return False

    def spoken_since(self, start, timeout=5):
        """True once speech arrived after `start`: sound that lasts, which a click never does."""
        frame = RATE // 50
        deadline = time.time() + timeout
        while time.time() < deadline:
            samples = self.samples(start)
            run = 0
            for i in range(0, len(samples) - frame, frame):
                run = run + 1 if max(abs(s) for s in samples[i:i + frame]) >= LOUD else 0
                if run * 20 >= 200:
                    return True
            time.sleep(0.2)
        return False

    def loud_windows(self, start):
        """The indexes (in samples) of the 20 ms pieces since `start` that hold speech."""
        frame = RATE // 50
        samples = self.samples(start)
        return [start + i for i in range(0, len(samples) - frame + 1, frame)
                if max(abs(s) for s in samples[i:i + frame]) >= LOUD]

    def wait_for_silence(self, quiet=0.5, timeout=30):
        """Waits until the last `quiet` seconds held no speech."""
        span = int(quiet * RATE)
        wait_until(lambda: self.now() > span and self.peak(self.now() - span) < LOUD,
                   "the speech never fell silent", timeout)

    def speech_since(self, start, quiet=0.6, timeout=30):
        """Waits for speech after `start` and for the silence after it; its length in seconds (0 when
        none came)."""
        frame = RATE // 50
        deadline = time.time() + timeout
        while time.time() < deadline:
            time.sleep(0.1)
            loud = self.loud_windows(start)
            if loud and self.now() - loud[-1] >= quiet * RATE:
                return (loud[-1] + frame - loud[0]) / RATE
        return 0.0

    def loudness(self, start, end=None):
        """Speech level in dBFS over the 20 ms frames that hold speech, the peak and the count of
        samples at full scale."""
        samples = self.samples(start, end)
        frame = RATE // 50
        energies = []
        for i in range(0, len(samples) - frame, frame):
            energy = sum(s * s for s in samples[i:i + frame]) / frame
            if energy > 0 and 10 * math.log10(energy / 32768 ** 2) > -45:
                energies.append(energy)
        level = 10 * math.log10(sum(energies) / len(energies) / 32768 ** 2) if energies else -120.0
        peak = max((abs(s) for s in samples), default=0)
        return level, peak, sum(1 for s in samples if s in (32767, -32768))

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class SpeechService:
    """A speech-dispatcher of the test's own, speaking into the session's sound server."""

    def __init__(self, root):
        self.root = root
        self.run = os.path.join(root, "speechd-run")
        os.makedirs(self.run, mode=0o700, exist_ok=True)
        os.makedirs(os.path.join(root, "speechd-log"), exist_ok=True)
        pulse = os.path.join(os.environ["XDG_RUNTIME_DIR"], "pulse", "native")
        env = dict(os.environ, XDG_RUNTIME_DIR=self.run, PULSE_SERVER=f"unix:{pulse}")
        subprocess.run(["speech-dispatcher", "-d", "-t", "0", "-L", os.path.join(root, "speechd-log")],
                       env=env, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=30)
        self.socket = os.path.join(self.run, "speech-dispatcher", "speechd.sock")
        wait_until(lambda: os.path.exists(self.socket), "speech-dispatcher made no socket")
        self.pid = wait_until(self.read_pid, "speech-dispatcher wrote no pid file")

    def read_pid(self):
        try:
            with open(os.path.join(self.run, "speech-dispatcher", "pid", "speech-dispatcher.pid")) as f:
                return int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            return None

    def address(self):
        return f"unix_socket:{self.socket}"

    def signal(self, number):
        # The daemon may write its pid file again once it has detached.
        self.pid = self.read_pid() or self.pid
        try:
            os.kill(self.pid, number)
        except ProcessLookupError:
            pass

    def stop(self):
        self.signal(signal.SIGCONT)
        self.signal(signal.SIGKILL)


class SpeechLog:
    """What the program handed to its voice, from the log it writes when TARVIKA_SPEECH_LOG names one."""

    def __init__(self, path):
        self.path = path

    def events(self):
        """(event, text) pairs so far."""
        if not os.path.exists(self.path):
            return []
        with open(self.path, encoding="utf-8") as f:
            return [tuple((line.rstrip("\n").split(" ", 2) + [""])[1:3]) for line in f]

    def said(self, since=0):
        """The texts said, from the event numbered `since` on."""
        return [text for event, text in self.events()[since:] if event == "say"]

    def quiet(self, seconds=1.5):
        """Waits until the voice has fallen silent and nothing new was said for `seconds`."""
        last, since = len(self.events()), time.time()
        while time.time() - since < seconds:
            time.sleep(0.1)
            now = self.events()
            if len(now) != last:
                last, since = len(now), time.time()
        wait_until(lambda: self.events() and self.events()[-1][0] in ("end", "stop"), "the voice never fell silent")


class SoundServer:
    """A PulseAudio server of the test's own, with the null sink "ci_null", stopped and resumed by
    its process id."""

    def __init__(self, root):
        run = os.path.join(root, "pulse-run")
        os.makedirs(run, mode=0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=run)
        env.pop("PULSE_SERVER", None)
        subprocess.run(["pulseaudio", "-D", "-n", "--exit-idle-time=-1", "--system=false",
                        "--load=module-null-sink sink_name=ci_null", "--load=module-native-protocol-unix",
                        f"--log-target=file:{os.path.join(root, 'pulse.log')}"], env=env, check=True, timeout=30)
        self.address = "unix:" + os.path.join(run, "pulse", "native")
        wait_until(lambda: subprocess.run(["pactl", "-s", self.address, "info"], capture_output=True).returncode == 0,
                   "the sound server did not start")
        with open(os.path.join(run, "pulse", "pid")) as f:
            self.pid = int(f.read().split()[0])

    def signal(self, number):
        try:
            os.kill(self.pid, number)
        except ProcessLookupError:
            pass

    def stop(self):
        self.signal(signal.SIGCONT)
        self.signal(signal.SIGKILL)


class Program:
    """The program in a folder of its own, started and ended by the test. The folder is a copy of the
    build's with no saved game or settings, made unless it is there from an earlier start."""

    def __init__(self, app_dir, work, ini=None, env=None):
        if app_dir is None:  # an installed program, run in `work` by its own command
            self.folder = work
        else:
            self.folder = os.path.join(work, "app")
            if not os.path.isdir(self.folder):
                fresh_copy(app_dir, work, without=(".tarvika.lock",))
        self.command = ["./tarvika"]
        if ini is not None:
            with open(self.ini_path(), "wb") as f:
                f.write(ini)
        self.env = dict(os.environ, QT_QPA_PLATFORM="xcb", **(env or {}))
        self.process = None
        self.window = None
        self.app = None  # the accessible application and its screen, after start(accessible=True)
        self.memo = None

    def ini_path(self):
        return os.path.join(self.folder, "tarvika.ini")

    def ram_path(self):
        return os.path.join(self.folder, "ram.dat")

    def start(self, *arguments, accessible=False):
        """Starts the program with `arguments` and waits for its main window. `accessible`: the program
        shows itself to assistive technology, and the start waits until its screen can be read."""
        env = self.env
        if accessible:
            import pyatspi
            pyatspi.Registry.getDesktop(0)  # the accessibility bus is up before the program starts
            env = dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        before = set(visible(MAIN))
        self.process = subprocess.Popen([*self.command, *arguments], cwd=self.folder, env=env,
                                        stderr=subprocess.DEVNULL)
        self.window = wait_until(lambda: next((w for w in visible(MAIN) if w not in before), None),
                                 "the main window never appeared", 60)
        if accessible:
            xdo("windowfocus", "--sync", self.window)
            self.app = wait_until(accessible_app, "the program is not visible to assistive technology", 20)
            self.memo = wait_until(lambda: (find_all(self.app, "text") or [None])[0],
                                   "the screen is not visible to assistive technology", 20)
        return self

    def caption(self):
        return xdo("getwindowname", self.window).strip()

    def dialog(self, title):
        """The X window and the accessible of the dialog of that title, once both show; the window has
        the focus."""
        import pyatspi
        window = xdo("search", "--sync", "--onlyvisible", "--name", f"^{title}$").split()[0]
        xdo("windowfocus", "--sync", window)

        def showing():
            for node in find_all(self.app, "dialog"):
                if node.name == title and node.getState().contains(pyatspi.STATE_SHOWING):
                    return node
            return None
        return window, wait_until(showing, f"the dialog '{title}' is not visible to assistive technology")

    def key(self, name):
        """A real key press for the main window. No window manager gives it the focus back when a
        dialog closes: it is given here."""
        key(self.window, name)

    def screen(self):
        """The text of the screen, read through assistive technology (a start with `accessible`)."""
        return screen_text(self.memo)

    def wait_for(self, part, timeout=30):
        wait_until(lambda: part in self.screen(), f"'{part}' never appeared on the screen:\n{self.screen()}",
                   timeout)

    def settle(self, quiet=3.0, timeout=60):
        """Waits until the screen has not changed for `quiet` seconds: the program waits for a key."""
        last, since, deadline = self.screen(), time.time(), time.time() + timeout
        while time.time() < deadline:
            time.sleep(0.2)
            now = self.screen()
            if now != last:
                last, since = now, time.time()
            elif time.time() - since >= quiet:
                return
        raise AssertionError("the screen never settled")

    def boxes(self):
        return visible(BOX)

    def confirm_box(self, timeout=10):
        box = wait_until(self.boxes, "no message box appeared", timeout)[0]
        key(box, "Return")
        wait_until(lambda: box not in self.boxes(), "Enter did not close the message box")
        return box

    def exit(self, timeout=20):
        """Program > Exit by its keys; the end of the program is awaited."""
        key(self.window, "alt+p")
        if self.app is not None:
            import pyatspi
            wait_until(lambda: any(item.getState().contains(pyatspi.STATE_SHOWING)
                                   for item in find_all(self.app, "menu item")), "the Program menu did not open")
        else:
            time.sleep(0.5)
        xdo("key", "e")
        self.wait_end(timeout)

    def wait_end(self, timeout=20):
        try:
            self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise AssertionError("the program did not end")

    def kill(self):
        stop(self.process)


def workspace(prefix):
    return tempfile.mkdtemp(prefix=prefix)


def accessible_app(name="tarvika"):
    """The program's application in the accessibility tree, or None."""
    import pyatspi
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def screen_text(memo):
    """The text of an accessible text box. A call made while the program is busy may get no
    answer in time: it is asked again."""
    for attempt in range(20):
        try:
            text = memo.queryText()
            return text.getText(0, text.characterCount)
        except Exception:
            if attempt == 19:
                raise
            time.sleep(0.5)


def find_all(node, role, depth=0):
    if node is None or depth > 12:
        return []
    found = [node] if node.getRoleName() == role else []
    for child in node:
        found += find_all(child, role, depth + 1)
    return found


def fresh_copy(app_dir, work, without=()):
    """A copy of the installation folder in `work`, with no saved game or settings (and without the
    files named), as a new user finds it."""
    folder = os.path.join(work, "app")
    shutil.copytree(app_dir, folder)
    for name in ("ram.dat", "tarvika.ini", *without):
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))
    return folder


def choose_from_menu(app, window, menu_key, item, item_key):
    """Opens a menu of `window` by its key and, once `item` shows, chooses it by its key."""
    import pyatspi
    xdo("windowfocus", "--sync", window)
    xdo("key", "--clearmodifiers", menu_key)
    wait_until(lambda: any(entry.name == item and entry.getState().contains(pyatspi.STATE_SHOWING)
                           for entry in find_all(app, "menu item")), f"the menu with '{item}' did not open")
    xdo("key", "--clearmodifiers", item_key)
