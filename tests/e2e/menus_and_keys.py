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

from desktop import (LOUD, RATE, Recorder, fresh_copy, no_auto_repeat, start_openbox, stop, visible, wait_until,
                     xdo)

APP_SOURCE = sys.argv[1]
PROGRAM = "jmeno.bas"
LOOP_LINE = 30


class Program:
    def __init__(self, folder):
        self.folder = folder
        self.log = os.path.join(os.path.dirname(folder), "speech.log")
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", TARVIKA_SPEECH_LOG=self.log)
        self.process = subprocess.Popen(["./tarvika", PROGRAM], cwd=folder, env=env, stderr=subprocess.DEVNULL)
        self.window = xdo("search", "--sync", "--onlyvisible", "--name", "Tarvika Basicu").split()[0]

    def said(self):
        """The texts handed to the voice so far, in order."""
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as f:
            return [line.rstrip("\n").split(" ", 2)[2] for line in f if line.split(" ", 2)[1:2] == ["say"]]

    def press(self, name, window=None):
        xdo("windowfocus", "--sync", window or self.window)
        xdo("key", "--clearmodifiers", name)

    def expect(self, name, texts, window=None):
        """Presses a key; the texts are the last said once the speech log settles on them."""
        before = len(self.said())
        self.press(name, window)
        wait_until(lambda: self.said()[before:][-len(texts):] == texts,
                   f"{name}: expected {texts} at the end, said {self.said()[before:]}")

    def braille_setting(self):
        with open(os.path.join(self.folder, "tarvika.ini"), encoding="cp1250") as f:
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


def menus(program):
    program.expect("alt+p", ["Program", "Spustit kontrol es"])
    program.expect("Down", ["Otevřít kontrol o"])
    program.expect("alt+p", ["Nápověda", "O programu"])
    program.expect("Right", ["Program", "Spustit kontrol es"])
    program.expect("Escape", ["Program"])
    program.expect("Escape", ["Obrazovka"])


def braille_switch(program, recorder, dialog, expected, rising):
    start = recorder.now()
    said = len(program.said())
    program.press("ctrl+b", dialog)
    wait_until(lambda: program.braille_setting() == expected, f"Ctrl+B left braillekeys={program.braille_setting()}")
    first, second = tone_pair(recorder, start)
    print(f"Ctrl+B in the data entry dialog: tones of {first:.0f} and {second:.0f} Hz")
    assert (second > first * 1.2) if rising else (first > second * 1.2), (first, second)
    assert program.said()[said:] == [], f"Ctrl+B said {program.said()[said:]}"


def main():
    subprocess.run(["pactl", "info"], check=True, capture_output=True, timeout=10)
    work = tempfile.mkdtemp(prefix="tarvika-menus-")
    wm = recorder = program = None
    try:
        wm = start_openbox()
        no_auto_repeat()
        folder = fresh_copy(APP_SOURCE, work)
        with open(os.path.join(folder, PROGRAM), "wb") as f:
            f.write(f'10 INPUT "Jméno"; J$\r\n20 PRINT J$\r\n{LOOP_LINE} GOTO {LOOP_LINE}\r\n'.encode("utf-8"))
        recorder = Recorder(os.path.join(work, "sink.raw"))
        program = Program(folder)
        wait_until(lambda: program.said(), "the caption was not said")

        menus(program)

        program.press("ctrl+s")
        dialog = xdo("search", "--sync", "--onlyvisible", "--name", "^Vlož data$").split()[0]
        recorder.wait_for_silence()
        braille_switch(program, recorder, dialog, "1", rising=True)
        recorder.wait_for_silence()
        braille_switch(program, recorder, dialog, "0", rising=False)
        xdo("windowfocus", "--sync", dialog)
        xdo("type", "--delay", "80", "Eva")
        xdo("key", "--clearmodifiers", "Return")
        wait_until(lambda: dialog not in visible("^Vlož data$"), "Enter did not close the data entry dialog")
        wait_until(lambda: "Eva" in program.said(), f"the name was not printed: {program.said()}")

        program.expect("ctrl+s", ["Spustit nedostupné kontrol es"])
        program.expect("ctrl+d", ["Zvuky nedostupné kontrol dé"])
        # The menus during the run: the disabled items are reached and said so, and so is the
        # disabled Help menu that the second Alt+P names.
        program.expect("alt+p", ["Program", "Spustit nedostupné kontrol es"])
        program.expect("Down", ["Otevřít nedostupné kontrol o"])
        program.expect("alt+p", ["Nápověda nedostupné"])
        program.expect("Escape", ["Program"])
        program.expect("Escape", ["Obrazovka"])

        recorder.wait_for_silence()
        start = recorder.now()
        xdo("windowfocus", "--sync", program.window)
        xdo("keydown", "Escape")
        time.sleep(2.0)
        released = recorder.now()
        xdo("keyup", "Escape")
        assert recorder.peak(start, start + RATE * 8 // 10) < LOUD, "a sound came before the hold was reached"
        assert recorder.peak(start + RATE * 8 // 10, released) >= LOUD, "nothing was heard when the hold was reached"
        wait_until(lambda: any(f"přerušen na řádku {LOOP_LINE}" in text for text in program.said()),
                   f"the break was not said: {program.said()[-3:]}")

        print("said:", program.said())
        program.process.kill()
        program.process.wait(timeout=10)

        # Beside a screen reader the reader says the menus: the program does not.
        with open(os.path.join(folder, "tarvika.ini"), "a", encoding="cp1250") as f:
            f.write("[environment]\nscreenreader=1\n")
        program = Program(folder)
        before = len(program.said())
        for name in ("alt+p", "Down", "Escape", "Escape"):
            program.press(name)
            time.sleep(0.5)
        assert program.said()[before:] == [], f"beside a reader the menus said {program.said()[before:]}"
        program.process.kill()
        program.process.wait(timeout=10)
        program = None
        print("ok")
    finally:
        if program is not None:
            stop(program.process)
        if recorder is not None:
            recorder.stop()
        stop(wm)
        shutil.rmtree(work, ignore_errors=True)


main()
