#!/usr/bin/python3
"""The installed program as a new user meets it, started by the desktop entry's command line from
the home folder: no message box at the start, Start is heard at the sound server, Exit keeps the
memory image in the user's data folder, and the next start resumes the saved game. Then the
desktop's speech service, which the program starts for its user, speaks the next Start.

Run as that user inside a D-Bus session and an X server, with the user's own sound server whose
null sink is ci_null. Usage: first_user.py DESKTOP_ENTRY
"""
import array
import os
import shlex
import stat
import subprocess
import sys

from game_window import Program, check_saved_game, xdo

HOME = os.environ["HOME"]
RUNTIME = os.environ["XDG_RUNTIME_DIR"]
DATA = os.path.join(HOME, ".local/share/tarvika")
CONFIG = os.path.join(HOME, ".config/tarvika")


def command_of(desktop_entry):
    with open(desktop_entry, encoding="utf-8") as f:
        for line in f:
            if line.startswith("Exec="):
                return [word for word in shlex.split(line[len("Exec="):].strip()) if not word.startswith("%")]
    raise AssertionError(f"{desktop_entry} has no Exec line")


def heard_while(action):
    """The peak amplitude at the null sink while `action` runs, 1 being full scale."""
    recording = os.path.join(RUNTIME, "heard.raw")
    with open(recording, "wb") as out:
        recorder = subprocess.Popen(["parec", "-d", "ci_null.monitor", "--format=s16le", "--rate=22050",
                                     "--channels=1"], stdout=out)
        try:
            action()
        finally:
            recorder.terminate()
            recorder.wait(timeout=10)
    samples = array.array("h")
    with open(recording, "rb") as f:
        samples.frombytes(f.read())
    return max((abs(s) for s in samples), default=0) / 32768


def speech_service_running():
    try:
        with open(os.path.join(RUNTIME, "speech-dispatcher/pid/speech-dispatcher.pid")) as f:
            os.kill(int(f.read().strip()), 0)
        return True
    except (OSError, ValueError):
        return False


def main():
    command = command_of(sys.argv[1])
    print("command:", command)

    program = Program(command, HOME)
    others = set(xdo("search", "--onlyvisible", "--pid", str(program.process.pid)).split()) - {program.window}
    assert not others, "a window besides the main window opened at the start: " + \
        ", ".join(xdo("getwindowname", w).strip() for w in others)
    heard = heard_while(program.save_a_game)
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
    program.key("e")
    program.wait_for("hotovo")
    program.settle()

    program.key("ctrl+p")

    def start_again():
        program.key("ctrl+s")
        program.wait_for("hra pokračuje")
        program.settle()

    heard = heard_while(start_again)
    print(f"peak amplitude with the speech service: {heard:.3f}")
    assert speech_service_running(), "the program did not start the user's speech service"
    assert heard > 0.05, "the speech service was not heard at the sound server"
    program.exit()
    print("ok")


main()
