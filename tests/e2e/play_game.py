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

from desktop import fresh_copy
from game_window import Program, check_saved_game

APP_SOURCE = sys.argv[1]


def main():
    work = tempfile.mkdtemp(prefix="tarvika-game-")
    try:
        folder = fresh_copy(APP_SOURCE, work)

        program = Program(["./tarvika"], folder)
        program.save_a_game()
        program.exit()
        check_saved_game(os.path.join(folder, "ram.dat"))

        program = Program(["./tarvika"], folder)
        program.key("ctrl+s")
        program.wait_for("hra pokračuje")
        program.wait_for("Jan, ")
        program.settle()
        program.exit()
        print("ok")
    finally:
        shutil.rmtree(work, ignore_errors=True)


main()
