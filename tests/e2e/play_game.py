#!/usr/bin/python3
"""The dice game in a real window under X, driven by real key presses, read through AT-SPI.

Ctrl+S starts the game; two players are chosen and their names typed into the data entry dialog;
a throw and a move are played; "e" saves the game and ends the run; Program > Exit writes ram.dat,
which then holds the names and the phase. A second start resumes that game.
Run inside an X server and a D-Bus session (dbus-run-session xvfb-run ...), with a sound server.
Usage: play_game.py APP_DIR
"""
import shutil
import sys
import tempfile

from desktop import Program
from game_window import check_saved_game, save_a_game

APP_SOURCE = sys.argv[1]


def main():
    work = tempfile.mkdtemp(prefix="tarvika-game-")
    program = None
    try:
        program = Program(APP_SOURCE, work).start(accessible=True)
        save_a_game(program)
        program.exit()
        check_saved_game(program.ram_path())

        program = Program(APP_SOURCE, work).start(accessible=True)
        program.key("ctrl+s")
        program.wait_for("hra pokračuje")
        program.wait_for("Jan, ")
        program.settle()
        program.exit()
        print("ok")
    finally:
        if program is not None:
            program.kill()
        shutil.rmtree(work, ignore_errors=True)


main()
