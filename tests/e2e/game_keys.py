#!/usr/bin/python3
"""Keys as a fast typist and a braille user type them, into the game in a real window, under openbox.

The game asks for "?": typed with Shift let go before "/", it must list the commands; typed as the
braille chord of dots 2 and 6 with both keys let go in the same millisecond, it must list them
again. Then, in the data entry dialog for the first name, Alt+F4 (which openbox turns into a close
request) must write ram.dat and end the program.
Run inside an X server and a D-Bus session (dbus-run-session xvfb-run ...), with a sound server.
Usage: game_keys.py APP_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from desktop import Program, no_auto_repeat, start_openbox, xdo

LISTED = "prehlad kódov."  # the last line of the command list


def wait_for_listings(program, count, timeout=60):
    deadline = time.time() + timeout
    while program.screen().count(LISTED) < count:
        assert time.time() < deadline, f"the command list did not come {count} times:\n{program.screen()}"
        time.sleep(0.2)


def main():
    work = tempfile.mkdtemp(prefix="tarvika-keys-")
    wm = start_openbox()
    no_auto_repeat()
    program = None
    try:
        program = Program(sys.argv[1], work).start(accessible=True)
        program.key("ctrl+s")
        program.wait_for("otazník.")
        program.settle()

        xdo("windowfocus", "--sync", program.window)
        xdo("keydown", "shift", "slash")
        xdo("keyup", "shift")
        xdo("keyup", "slash")
        wait_for_listings(program, 1)
        program.settle()
        print('"?" with Shift let go first lists the commands')

        program.key("ctrl+b")
        time.sleep(0.5)  # the rising pair of tones
        xdo("keydown", "d", "l")
        xdo("keyup", "--delay", "0", "l", "d")
        wait_for_listings(program, 2)
        program.settle()
        print('the braille chord of "?" released at once lists them again')
        program.key("ctrl+b")
        time.sleep(0.5)

        program.key("x")
        program.wait_for("hráči")
        program.settle()
        program.key("2")
        dialog = xdo("search", "--sync", "--onlyvisible", "--name", "^Vlož data$").split()[0]
        xdo("windowfocus", "--sync", dialog)
        time.sleep(0.5)
        xdo("type", "--delay", "80", "Jan")
        xdo("key", "alt+F4")
        try:
            code = program.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            raise AssertionError("Alt+F4 under openbox did not end the program in the data entry dialog")
        ram = program.ram_path()
        assert code == 0, f"the program ended with {code}"
        assert os.path.exists(ram) and os.path.getsize(ram) == 65536, "ram.dat was not written"
        print("Alt+F4 under openbox in the data entry dialog wrote ram.dat and ended the program")
    finally:
        if program is not None:
            program.kill()
        wm.terminate()
        wm.wait()
        shutil.rmtree(work, ignore_errors=True)


main()
