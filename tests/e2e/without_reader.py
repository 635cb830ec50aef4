#!/usr/bin/python3
"""What the program says for a user without a screen reader, in a real window under X.

The braille table is missing, so the start ends in an error box. The box appears only after the
main window, as its child, takes the focus and is read aloud; Escape closes it, and then the main
window's caption is said. The sounds and environment dialogs say their captions and each control
the focus reaches. Without its sound bank the program shows its box alone, read aloud, and ends.
What is said is read from the program's speech log (TARVIKA_SPEECH_LOG).
Run inside an X server and a D-Bus session (dbus-run-session xvfb-run ...), with a sound server.
Usage: without_reader.py APP_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from desktop import find_all, fresh_copy, visible, wait_until, xdo

APP_SOURCE = sys.argv[1]
CAPTION = "tarvika - Překladač Tarvika Basicu"


class Program:
    def __init__(self, folder):
        self.log = os.path.join(os.path.dirname(folder), "speech.log")
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", TARVIKA_SPEECH_LOG=self.log)
        pyatspi.Registry.getDesktop(0)  # the accessibility bus is up before the program starts
        self.process = subprocess.Popen(["./tarvika"], cwd=folder, env=env, stderr=subprocess.DEVNULL)

    def said(self):
        """The texts handed to the voice so far, in order."""
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as f:
            return [line.rstrip("\n").split(" ", 2)[2] for line in f if line.split(" ", 2)[1:2] == ["say"]]

    def expect_said(self, texts, what):
        start = len(self.said())
        return lambda: wait_until(lambda: self.said()[start:start + len(texts)] == texts,
                                  f"{what}: expected {texts}, said {self.said()[start:]}")

    def key(self, window, name):
        xdo("windowfocus", "--sync", window)
        xdo("key", "--clearmodifiers", name)

    def visit(self, main_window, shortcut, caption, focused, after_tab):
        """Opens a dialog, which says its caption and the focused control, then Tab, which says the
        next control, then Escape."""
        opened = self.expect_said([caption] + focused, f"{caption} opens")
        self.key(main_window, shortcut)
        dialog = xdo("search", "--sync", "--onlyvisible", "--name", f"^{caption}$").split()[0]
        opened()
        moved = self.expect_said([after_tab], f"Tab in {caption}")
        self.key(dialog, "Tab")
        moved()
        self.key(dialog, "Escape")
        wait_until(lambda: dialog not in visible(f"^{caption}$"), f"Escape did not close {caption}")

    def exit(self):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "tarvika":
                exits = [item for item in find_all(app, "menu item") if item.name == "Konec"]
                exits[0].queryAction().doAction(0)
        self.process.wait(timeout=30)


def main():
    work = tempfile.mkdtemp(prefix="tarvika-alone-")
    program = None
    try:
        folder = fresh_copy(APP_SOURCE, work, without=("czech.ebt",))

        program = Program(folder)
        # Which shows first: the main window or the error box (titled by the program's name).
        main_window = box = None
        box_before_main = False
        deadline = time.time() + 30
        while (main_window is None or box is None) and time.time() < deadline:
            boxes = visible("^tarvika$")
            mains = visible("Tarvika Basicu")  # looked for after the box: it stays once shown
            if boxes and not mains:
                box_before_main = True
            box = box or (boxes[0] if boxes else None)
            main_window = main_window or (mains[0] if mains else None)
            time.sleep(0.05)
        assert main_window and box, "the main window or the error box never showed"
        assert not box_before_main, "the error box appeared before the main window"
        wait_until(lambda: xdo("getwindowfocus").strip() == box, "the error box did not take the focus")
        wait_until(lambda: "Soubor nebyl nalezen" in program.said(), f"the box was not read: {program.said()}")
        assert CAPTION not in program.said(), "the caption came before the box was closed"

        caption = program.expect_said([CAPTION], "after the box")
        program.key(box, "Escape")
        wait_until(lambda: box not in visible("^tarvika$"), "Escape did not close the box")
        caption()

        program.visit(main_window, "ctrl+d", "Nastavení zvuků", ["Povolit hlas zaškrtnuto"],
                      "Zvuky Tarviky zaškrtnuto")
        program.visit(main_window, "ctrl+e", "Nastavení prostředí", ["jazyk Čeština"],
                      "Čtečka obrazovky automaticky, podle systému")

        print("said:", program.said())
        program.exit()

        # Without its sound bank the program ends before any window: the box shows alone, is read
        # aloud, and Escape ends the program.
        program = Program(fresh_copy(APP_SOURCE, os.path.join(work, "no-bank"), without=("sounds.dat",)))
        box = xdo("search", "--sync", "--onlyvisible", "--name", "^tarvika$").split()[0]
        assert not visible("Tarvika Basicu"), "a main window came up without the sound bank"
        missing = "Nelze nalézt soubor sounds.dat"
        wait_until(lambda: missing in program.said(), f"the box was not read: {program.said()}")
        program.key(box, "Escape")
        program.process.wait(timeout=30)
        program = None
        print("ok")
    finally:
        if program is not None and program.process.poll() is None:
            program.process.kill()
        shutil.rmtree(work, ignore_errors=True)


main()
