"""The dice game the program runs first: names typed into the data entry dialog, a game played and saved,
and the saved game checked.

Run inside an X server and a D-Bus session (dbus-run-session xvfb-run ...), with a sound server.
"""
import time

import desktop
from desktop import visible, xdo  # noqa: F401 (xdo for the installed package's test)


def type_name(name):
    """Types `name` into the data entry dialog and ends it with Enter."""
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


def save_a_game(program):
    """Starts a game of two players, Jan and Eva, plays a throw and saves it with "e"."""
    program.key("ctrl+s")
    program.wait_for("otazník.")
    program.settle()
    program.key("x")
    program.wait_for("hráči")
    program.settle()
    program.key("2")
    type_name("Jan")
    program.wait_for("hráča číslo 2")
    type_name("Eva")
    program.wait_for("Jan, hraj!")
    program.settle()
    program.key("k")
    program.wait_for("hodil")
    program.settle()
    program.key("a")
    program.settle()
    program.key("e")
    program.wait_for("hotovo")


def check_saved_game(ram_path):
    """ram.dat holds the whole image and the game save_a_game left."""
    with open(ram_path, "rb") as f:
        image = f.read()
    assert len(image) == 65536, f"ram.dat holds {len(image)} bytes"
    saved = image[262:296]
    print("saved bytes:", saved.hex())
    assert saved[0] in b"123", f"phase byte {saved[0]} is not that of a game going on"
    assert saved[13:18] == b";Jan," and saved[24:29] == b";Eva,", f"names not saved: {saved!r}"


class Program(desktop.Program):
    """The program started at once by `command` in `folder` as it is (an installed program in a user's
    home), read through assistive technology."""

    def __init__(self, command, folder, env=None):
        super().__init__(None, folder, env=env)
        self.command = list(command)
        self.start(accessible=True)

    def save_a_game(self):
        save_a_game(self)
