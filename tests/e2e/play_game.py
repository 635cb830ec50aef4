#!/usr/bin/python3
"""The dice game in a real window under X, driven by real key presses, read through AT-SPI.

Ctrl+S starts the game; two players are chosen and their names typed into the data entry dialog;
a throw and a move are played; "e" saves the game and ends the run; Program > Exit writes ram.dat,
which then holds the names and the phase. A second start resumes that game.
Run inside an X server and a D-Bus session (dbus-run-session xvfb-run ...), with a sound server.
Usage: play_game.py APP_DIR
"""
import os
import shutil
import sys
import tempfile

from game_window import Program, fresh_copy

APP_SOURCE = sys.argv[1]


def main():
    work = tempfile.mkdtemp(prefix="tarvika-game-")
    try:
        folder = fresh_copy(APP_SOURCE, work)

        program = Program(folder)
        program.key("ctrl+s")
        program.wait_for("otazník.")
        program.settle()
        program.key("x")
        program.wait_for("hráči")
        program.settle()
        program.key("2")
        program.type_name("Jan")
        program.wait_for("hráča číslo 2")
        program.type_name("Eva")
        program.wait_for("Jan, hraj!")
        program.settle()
        program.key("k")
        program.wait_for("hodil")
        program.settle()
        program.key("a")
        program.settle()
        program.key("e")
        program.wait_for("hotovo")
        program.exit()

        with open(os.path.join(folder, "ram.dat"), "rb") as f:
            image = f.read()
        assert len(image) == 65536, f"ram.dat holds {len(image)} bytes"
        saved = image[262:296]
        print("saved bytes:", saved.hex())
        assert saved[0] in b"123", f"phase byte {saved[0]} is not that of a game going on"
        assert saved[13:18] == b";Jan," and saved[24:29] == b";Eva,", f"names not saved: {saved!r}"

        program = Program(folder)
        program.key("ctrl+s")
        program.wait_for("hra pokračuje")
        program.wait_for("Jan, ")
        program.settle()
        program.exit()
        print("ok")
    finally:
        shutil.rmtree(work, ignore_errors=True)


main()
