#!/usr/bin/python3
"""The installed program as a new user meets it, started by the desktop entry's command line from
the home folder: no message box at the start, Start is heard at the sound server, Exit keeps the
memory image in the user's data folder, and the next start resumes the saved game.

Run as that user inside a D-Bus session and an X server, with the user's own sound server whose
null sink is ci_null. Usage: first_user.py DESKTOP_ENTRY
"""
import array
import os
import shlex
import stat
import subprocess
import sys
import time

from game_window import Program, check_saved_game, xdo

HOME = os.environ["HOME"]
DATA = os.path.join(HOME, ".local/share/tarvika")
CONFIG = os.path.join(HOME, ".config/tarvika")


def command_of(desktop_entry):
    with open(desktop_entry, encoding="utf-8") as f:
        for line in f:
            if line.startswith("Exec="):
                return [word for word in shlex.split(line[len("Exec="):].strip()) if not word.startswith("%")]
    raise AssertionError(f"{desktop_entry} has no Exec line")


def peak(raw_path):
    samples = array.array("h")
    with open(raw_path, "rb") as f:
        samples.frombytes(f.read())
    return max((abs(s) for s in samples), default=0) / 32768


def main():
    command = command_of(sys.argv[1])
    print("command:", command)

    program = Program(command, HOME)
    others = set(xdo("search", "--onlyvisible", "--pid", str(program.process.pid)).split()) - {program.window}
    assert not others, "a window besides the main window opened at the start: " + \
        ", ".join(xdo("getwindowname", w).strip() for w in others)

    recording = os.path.join(os.environ["XDG_RUNTIME_DIR"], "start.raw")
    with open(recording, "wb") as out:
        recorder = subprocess.Popen(["parec", "-d", "ci_null.monitor", "--format=s16le", "--rate=22050",
                                     "--channels=1"], stdout=out)
        try:
            program.save_a_game()
        finally:
            recorder.terminate()
            recorder.wait(timeout=10)
    heard = peak(recording)
    print(f"peak amplitude while playing: {heard:.3f}")
    assert heard > 0.05, "Start was not heard at the sound server"
    program.exit()

    check_saved_game(os.path.join(DATA, "ram.dat"))
    assert os.path.isfile(os.path.join(CONFIG, "tarvika.ini")), "no settings file in the user's configuration folder"
    for folder in (DATA, CONFIG):
        mode = stat.S_IMODE(os.stat(folder).st_mode)
        assert mode == 0o700, f"{folder} has mode {mode:o}"
    strays = [name for name in ("ram.dat", "tarvika.ini", "data.dta") if os.path.exists(os.path.join(HOME, name))]
    assert not strays, f"written into the current folder: {strays}"

    program = Program(command, HOME)
    program.key("ctrl+s")
    program.wait_for("hra pokračuje")
    program.wait_for("Jan, ")
    program.settle()
    program.exit()
    print("ok")


main()
