"""The program in a real window under X, driven by real key presses and read through AT-SPI.

Run inside an X server and a D-Bus session (dbus-run-session xvfb-run ...), with a sound server.
"""
import os
import shutil
import subprocess
import time

import pyatspi

from x_tools import visible, xdo

ENV = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")


def find(node, role, depth=0):
    if node is None or depth > 12:
        return None
    if node.getRoleName() == role:
        return node
    for child in node:
        found = find(child, role, depth + 1)
        if found is not None:
            return found
    return None


class Program:
    def __init__(self, command, folder):
        pyatspi.Registry.getDesktop(0)  # the accessibility bus is up before the program starts
        self.process = subprocess.Popen(command, cwd=folder, env=ENV, stderr=subprocess.DEVNULL)
        self.window = xdo("search", "--sync", "--onlyvisible", "--name", "Tarvika Basicu").split()[0]
        xdo("windowfocus", "--sync", self.window)
        self.memo = None
        deadline = time.time() + 20
        while self.memo is None and time.time() < deadline:
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.name == "tarvika":
                    self.memo = find(app, "text")
            time.sleep(0.2)
        assert self.memo is not None, "the screen is not visible to assistive technology"

    def screen(self):
        # A call made while the program sleeps (its plain 900 ms pauses) may get no answer in time.
        for attempt in range(20):
            try:
                text = self.memo.queryText()
                return text.getText(0, text.characterCount)
            except Exception:
                if attempt == 19:
                    raise
                time.sleep(0.5)

    def wait_for(self, part, timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if part in self.screen():
                return
            time.sleep(0.2)
        raise AssertionError(f"'{part}' never appeared on the screen:\n{self.screen()}")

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

    def key(self, name):
        # No window manager gives the focus back when the data entry dialog closes.
        xdo("windowfocus", "--sync", self.window)
        xdo("key", "--clearmodifiers", name)

    def type_name(self, name):
        dialog = xdo("search", "--sync", "--onlyvisible", "--name", "^Vlož data$").split()[0]
        xdo("windowfocus", "--sync", dialog)
        time.sleep(0.5)
        xdo("type", "--delay", "80", name)
        time.sleep(0.5)
        xdo("key", "--clearmodifiers", "Return")
        deadline = time.time() + 10
        while dialog in visible("^Vlož data$"):
            assert time.time() < deadline, "the data entry dialog did not close on Enter"
            time.sleep(0.1)

    def save_a_game(self):
        """Starts a game of two players, Jan and Eva, plays a throw and saves it with "e"."""
        self.key("ctrl+s")
        self.wait_for("otazník.")
        self.settle()
        self.key("x")
        self.wait_for("hráči")
        self.settle()
        self.key("2")
        self.type_name("Jan")
        self.wait_for("hráča číslo 2")
        self.type_name("Eva")
        self.wait_for("Jan, hraj!")
        self.settle()
        self.key("k")
        self.wait_for("hodil")
        self.settle()
        self.key("a")
        self.settle()
        self.key("e")
        self.wait_for("hotovo")

    def exit(self):
        self.key("alt+p")
        time.sleep(0.5)
        self.key("e")
        self.process.wait(timeout=20)


def fresh_copy(app_source, work):
    """A copy of the installation folder without a saved game or settings."""
    folder = os.path.join(work, "app")
    shutil.copytree(app_source, folder)
    for stale in ("ram.dat", "tarvika.ini"):
        if os.path.exists(os.path.join(folder, stale)):
            os.remove(os.path.join(folder, stale))
    return folder


def check_saved_game(ram_path):
    """ram.dat holds the whole image and the game save_a_game left."""
    with open(ram_path, "rb") as f:
        image = f.read()
    assert len(image) == 65536, f"ram.dat holds {len(image)} bytes"
    saved = image[262:296]
    print("saved bytes:", saved.hex())
    assert saved[0] in b"123", f"phase byte {saved[0]} is not that of a game going on"
    assert saved[13:18] == b";Jan," and saved[24:29] == b";Eva,", f"names not saved: {saved!r}"
