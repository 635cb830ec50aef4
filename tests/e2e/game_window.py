"""The program in a real window under X, driven by real key presses and read through AT-SPI.

Run inside an X server and a D-Bus session (dbus-run-session xvfb-run ...), with a sound server.
"""
import os
import subprocess
import time

import pyatspi

from desktop import accessible_app, find_all, fresh_copy, screen_text, visible, xdo

ENV = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")


class Program:
    def __init__(self, command, folder, env=None):
        pyatspi.Registry.getDesktop(0)  # the accessibility bus is up before the program starts
        self.process = subprocess.Popen(command, cwd=folder, env=dict(ENV, **(env or {})), stderr=subprocess.DEVNULL)
        self.window = xdo("search", "--sync", "--onlyvisible", "--name", "Tarvika Basicu").split()[0]
        xdo("windowfocus", "--sync", self.window)
        self.memo = None
        deadline = time.time() + 20
        while self.memo is None and time.time() < deadline:
            self.memo = (find_all(accessible_app(), "text") or [None])[0]
            time.sleep(0.2)
        assert self.memo is not None, "the screen is not visible to assistive technology"

    def screen(self):
        return screen_text(self.memo)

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


def check_saved_game(ram_path):
    """ram.dat holds the whole image and the game save_a_game left."""
    with open(ram_path, "rb") as f:
        image = f.read()
    assert len(image) == 65536, f"ram.dat holds {len(image)} bytes"
    saved = image[262:296]
    print("saved bytes:", saved.hex())
    assert saved[0] in b"123", f"phase byte {saved[0]} is not that of a game going on"
    assert saved[13:18] == b";Jan," and saved[24:29] == b";Eva,", f"names not saved: {saved!r}"
