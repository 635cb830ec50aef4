#!/usr/bin/python3
"""The menus and the keys a user without a screen reader meets, in a real window under openbox,
with real key presses, what is said read from the program's speech log (TARVIKA_SPEECH_LOG) and
what sounds recorded at the sound server's null sink.

Alt+P opens the Program menu first (the Czech Help menu has the same letter), a second Alt+P goes
on to Help; each menu and item reached is said, Escape says the menu again and leaving the menus
says the screen. A user's program then asks for a name: Ctrl+B switches the braille keyboard in the
data entry dialog, with rising tones and then falling ones. While the program runs, Ctrl+S and
Ctrl+D say that their commands are disabled, and the menus say so of the disabled items and menus
they reach. Escape held gives a beep once the hold is long enough, before the key is let go, and
the break follows. Beside a screen reader the program leaves the menus to the reader.
Run inside an X server and a D-Bus session (dbus-run-session xvfb-run ...), with a sound server
that has the null sink "ci_null".
Usage: menus_and_keys.py APP_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from desktop import (LOUD, RATE, Program, Recorder, SpeechLog, key, no_auto_repeat, start_openbox, stop, visible,
                     wait_until, xdo)

APP_SOURCE = sys.argv[1]
PROGRAM = "jmeno.bas"
LOOP_LINE = 30


def expect(program, log, name, texts):
    """Presses a key in the main window; the texts are the last said once the speech log settles on them."""
    before = len(log.said())
    program.key(name)
    wait_until(lambda: log.said()[before:][-len(texts):] == texts,
               f"{name}: expected {texts} at the end, said {log.said()[before:]}")


def braille_setting(program):
    with open(program.ini_path(), encoding="cp1250") as f:
        return next((line.strip().split("=", 1)[1] for line in f if line.startswith("braillekeys=")), None)


def dominant_hz(samples):
    """The pitch of a piece of a tone, from its upward zero crossings."""
    ups = sum(1 for a, b in zip(samples, samples[1:]) if a < 0 <= b)
    return ups * RATE / len(samples)


def tone_pair(recorder, start):
    """The pitches of the first and the second of two 50 ms tones heard after `start`."""
    wait_until(lambda: recorder.peak(start) >= LOUD, "no tone was heard")
    time.sleep(0.3)
    samples = recorder.samples(start)
    first = next(i for i, s in enumerate(samples) if abs(s) >= LOUD)
    piece = RATE * 30 // 1000
    return (dominant_hz(samples[first + RATE * 10 // 1000:][:piece]),
            dominant_hz(samples[first + RATE * 60 // 1000:][:piece]))


def menus(program, log):
    expect(program, log, "alt+p", ["Program", "Spustit kontrol es"])
    expect(program, log, "Down", ["Otevřít kontrol o"])
    expect(program, log, "alt+p", ["Nápověda", "O programu"])
    expect(program, log, "Right", ["Program", "Spustit kontrol es"])
    expect(program, log, "Escape", ["Program"])
    expect(program, log, "Escape", ["Obrazovka"])


def braille_switch(program, log, recorder, dialog, expected, rising):
    start = recorder.now()
    said = len(log.said())
    key(dialog, "ctrl+b")
    wait_until(lambda: braille_setting(program) == expected, f"Ctrl+B left braillekeys={braille_setting(program)}")
    first, second = tone_pair(recorder, start)
    print(f"Ctrl+B in the data entry dialog: tones of {first:.0f} and {second:.0f} Hz")
    assert (second > first * 1.2) if rising else (first > second * 1.2), (first, second)
    assert log.said()[said:] == [], f"Ctrl+B said {log.said()[said:]}"


def main():
    subprocess.run(["pactl", "info"], check=True, capture_output=True, timeout=10)
    work = tempfile.mkdtemp(prefix="tarvika-menus-")
    wm = recorder = program = None
    try:
        wm = start_openbox()
        no_auto_repeat()
        log = SpeechLog(os.path.join(work, "speech.log"))
        program = Program(APP_SOURCE, work, env={"TARVIKA_SPEECH_LOG": log.path})
        with open(os.path.join(program.folder, PROGRAM), "wb") as f:
            f.write(f'10 INPUT "Jméno"; J$\r\n20 PRINT J$\r\n{LOOP_LINE} GOTO {LOOP_LINE}\r\n'.encode("utf-8"))
        recorder = Recorder(os.path.join(work, "sink.raw"))
        program.start(PROGRAM)
        wait_until(log.said, "the caption was not said")

        menus(program, log)

        program.key("ctrl+s")
        dialog = xdo("search", "--sync", "--onlyvisible", "--name", "^Vlož data$").split()[0]
        recorder.wait_for_silence()
        braille_switch(program, log, recorder, dialog, "1", rising=True)
        recorder.wait_for_silence()
        braille_switch(program, log, recorder, dialog, "0", rising=False)
        xdo("windowfocus", "--sync", dialog)
        xdo("type", "--delay", "80", "Eva")
        xdo("key", "--clearmodifiers", "Return")
        wait_until(lambda: dialog not in visible("^Vlož data$"), "Enter did not close the data entry dialog")
        wait_until(lambda: "Eva" in log.said(), f"the name was not printed: {log.said()}")

        expect(program, log, "ctrl+s", ["Spustit nedostupné kontrol es"])
        expect(program, log, "ctrl+d", ["Zvuky nedostupné kontrol dé"])
        # The menus during the run: the disabled items are reached and said so, and so is the
        # disabled Help menu that the second Alt+P names.
        expect(program, log, "alt+p", ["Program", "Spustit nedostupné kontrol es"])
        expect(program, log, "Down", ["Otevřít nedostupné kontrol o"])
        expect(program, log, "alt+p", ["Nápověda nedostupné"])
        expect(program, log, "Escape", ["Program"])
        expect(program, log, "Escape", ["Obrazovka"])

        recorder.wait_for_silence()
        start = recorder.now()
        xdo("windowfocus", "--sync", program.window)
        xdo("keydown", "Escape")
        time.sleep(2.0)
        released = recorder.now()
        xdo("keyup", "Escape")
        assert recorder.peak(start, start + RATE * 8 // 10) < LOUD, "a sound came before the hold was reached"
        assert recorder.peak(start + RATE * 8 // 10, released) >= LOUD, "nothing was heard when the hold was reached"
        wait_until(lambda: any(f"přerušen na řádku {LOOP_LINE}" in text for text in log.said()),
                   f"the break was not said: {log.said()[-3:]}")

        print("said:", log.said())
        program.kill()

        # Beside a screen reader the reader says the menus: the program does not.
        with open(program.ini_path(), "a", encoding="cp1250") as f:
            f.write("[environment]\nscreenreader=1\n")
        program.start(PROGRAM)
        before = len(log.said())
        for name in ("alt+p", "Down", "Escape", "Escape"):
            program.key(name)
            time.sleep(0.5)
        assert log.said()[before:] == [], f"beside a reader the menus said {log.said()[before:]}"
        program.kill()
        program = None
        print("ok")
    finally:
        if program is not None:
            program.kill()
        if recorder is not None:
            recorder.stop()
        stop(wm)
        shutil.rmtree(work, ignore_errors=True)


main()
