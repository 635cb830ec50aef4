#!/usr/bin/python3
"""A new user's own program in a real window under X: real key presses, the screen read through
AT-SPI, speech recorded at the sound server's null sink.

The programs folder (the current folder of a portable run) holds three programs written as a text
editor writes them (UTF-8 with Czech letters, CRLF line ends); one has a syntax error in line 30.
Ctrl+O lists them: every arrow move is heard and shown over AT-SPI, Enter loads the program and the
caption names it. Ctrl+S says the syntax error with its line. The file is mended on disk and Ctrl+S
runs it: its PRINT is shown and heard, its INPUT is answered in the data entry dialog, and its
endless loop goes on after a tap of Escape but stops when Escape is held, with the line it was in.
Run inside an X server and a D-Bus session (dbus-run-session xvfb-run ...), with a sound server
that has the null sink "ci_null".
Usage: open_and_run_program.py APP_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from desktop import RATE, Program, Recorder, find_all, key, visible, wait_until, xdo

APP_SOURCE = sys.argv[1]

SHORT_NAME = "ahoj.bas"
LONG_NAME = "pozdrav a počítání do nekonečna.bas"
LAST_NAME = "zvuk.bas"
BROKEN_LINE = '30 IF LEN(J$) > 0 PRINT "Těší mě, "; J$'
MENDED_LINE = '30 IF LEN(J$) > 0 THEN PRINT "Těší mě, "; J$'
LOOP_LINE = 50


def program_text(line30):
    lines = ['10 PRINT "Dobrý den, počítám do nekonečna."',
             '20 INPUT "Jak se jmenujete"; J$',
             line30,
             "40 N = 0",
             f"{LOOP_LINE} N = N + 1: GOTO {LOOP_LINE}"]
    return ("\r\n".join(lines) + "\r\n").encode("utf-8")


def selected_name(programs):
    for item in programs:
        if item is not None and item.getState().contains(pyatspi.STATE_SELECTED):
            return item.name
    return None


def open_by_ear(program, recorder, folder):
    """Ctrl+O, Down twice, Up once: every name is heard as it is reached, Enter loads the program."""
    recorder.wait_for_silence()
    start = recorder.now()
    program.key("ctrl+o")
    window, dialog = program.dialog("Otevřít program")
    lists = find_all(dialog, "list")
    assert len(lists) == 1, f"{len(lists)} lists in the open dialog"
    programs = lists[0]
    names = sorted(n for n in os.listdir(folder) if n.endswith(".bas"))
    assert [item.name for item in programs] == names, [item.name for item in programs]
    assert selected_name(programs) == SHORT_NAME, selected_name(programs)
    lengths = {SHORT_NAME: recorder.speech_since(start)}

    for arrow, name in (("Down", LONG_NAME), ("Down", LAST_NAME), ("Up", LONG_NAME)):
        recorder.wait_for_silence()
        start = recorder.now()
        key(window, arrow)
        wait_until(lambda: selected_name(programs) == name,
                   f"{arrow} did not move to '{name}', the list shows '{selected_name(programs)}'")
        lengths[name] = recorder.speech_since(start)
        assert lengths[name] > 0, f"'{name}' was not heard"
    print("names heard for (s):", {name: round(length, 2) for name, length in lengths.items()})
    # The name itself is said, not a sound of the key: the long name takes far longer.
    assert lengths[LONG_NAME] > 1.5 * max(lengths[SHORT_NAME], lengths[LAST_NAME]), lengths

    recorder.wait_for_silence()
    start = recorder.now()
    key(window, "Return")
    wait_until(lambda: window not in visible("^Otevřít program$"), "Enter did not close the open dialog")
    wait_until(lambda: LONG_NAME in program.caption(), f"the caption '{program.caption()}' does not name the program")
    assert program.caption() == f"tarvika - {LONG_NAME} - Překladač Tarvika Basicu", program.caption()
    assert recorder.speech_since(start) > 0, "loading the program said nothing"


def run(program, recorder, until):
    """Ctrl+S; waits for `until` on the screen. Where the recording stood at the key."""
    recorder.wait_for_silence()
    start = recorder.now()
    program.key("ctrl+s")
    program.wait_for(until)
    return start


def answer(program, text):
    window, _ = program.dialog("Vlož data")
    xdo("type", "--delay", "80", text)
    xdo("key", "--clearmodifiers", "Return")
    wait_until(lambda: window not in visible("^Vlož data$"), "the data entry dialog did not close on Enter")


def hold_escape(program, seconds):
    xdo("windowfocus", "--sync", program.window)
    xdo("keydown", "Escape")
    time.sleep(seconds)
    xdo("keyup", "Escape")


def main():
    subprocess.run(["pactl", "info"], check=True, capture_output=True, timeout=10)
    work = tempfile.mkdtemp(prefix="tarvika-open-")
    recorder = None
    program = None
    try:
        program = Program(APP_SOURCE, work)
        folder = program.folder
        with open(os.path.join(folder, SHORT_NAME), "wb") as f:
            f.write(b'10 PRINT "Ahoj"\r\n')
        with open(os.path.join(folder, LAST_NAME), "wb") as f:
            f.write(b"10 BEEP\r\n")
        target = os.path.join(folder, LONG_NAME)
        with open(target, "wb") as f:
            f.write(program_text(BROKEN_LINE))

        recorder = Recorder(os.path.join(work, "speech.raw"))
        program.start(accessible=True)
        open_by_ear(program, recorder, folder)

        error = "Chyba syntaxe na řádku 30"
        start = run(program, recorder, error)
        program.wait_for("hotovo")
        said = recorder.speech_since(start)
        print(f"the syntax error and 'hotovo' were heard for {said:.2f} s; the screen:\n{program.screen()}")
        # "hotovo" alone is said in well under a second.
        assert said > 1.5, f"the syntax error was not heard ({said:.2f} s of speech)"

        with open(target, "wb") as f:
            f.write(program_text(MENDED_LINE))
        start = run(program, recorder, "Dobrý den, počítám do nekonečna.")
        program.wait_for("Jak se jmenujete")
        # PRINT waits for its speech: by the time the prompt shows, the greeting has been said.
        loud = recorder.loud_windows(start)
        said = (loud[-1] + RATE // 50 - loud[0]) / RATE if loud else 0.0  # 20 ms pieces
        assert said > 1.5, f"the program's PRINT was not heard ({said:.2f} s of speech)"
        answer(program, "Eva")
        program.wait_for("Těší mě, Eva")

        # A tap of Escape is no break; Escape held for more than a second is.
        recorder.wait_for_silence()
        hold_escape(program, 0.1)
        time.sleep(2.0)
        assert "přerušen" not in program.screen(), f"a tap of Escape stopped the program:\n{program.screen()}"
        start = recorder.now()
        hold_escape(program, 2.5)
        program.wait_for(f"Program přerušen na řádku {LOOP_LINE}")
        program.wait_for("hotovo")
        said = recorder.speech_since(start)
        print(f"the break and 'hotovo' were heard for {said:.2f} s")
        assert said > 1.5, f"the break was not heard ({said:.2f} s of speech)"
        print("the screen after the break:\n" + program.screen())

        program.exit()
        program = None
        print("ok")
    finally:
        if program is not None:
            program.kill()
        if recorder is not None:
            recorder.stop()
        shutil.rmtree(work, ignore_errors=True)


main()
