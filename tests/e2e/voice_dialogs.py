#!/usr/bin/python3
"""The voice and sounds dialogs in a real window under X, driven by real key presses.

Ctrl+H opens the voice dialog; each Down arrow moves the list's selection (read through AT-SPI)
and the chosen voice is heard at the sound server's null sink; Esc closes it. Ctrl+D opens the
sounds dialog, whose controls are read through AT-SPI; Esc closes it.
Run inside an X server and a D-Bus session (dbus-run-session xvfb-run ...), with a sound server
that has the null sink "ci_null".
Usage: voice_dialogs.py APP_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from desktop import LOUD, RATE, Recorder, choose_from_menu, find_all, fresh_copy, visible, wait_until, xdo

APP_SOURCE = sys.argv[1]
ENV = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")


class Program:
    def __init__(self, folder):
        pyatspi.Registry.getDesktop(0)  # the accessibility bus is up before the program starts
        self.process = subprocess.Popen(["./tarvika"], cwd=folder, env=ENV, stderr=subprocess.DEVNULL)
        self.window = xdo("search", "--sync", "--onlyvisible", "--name", "Tarvika Basicu").split()[0]
        self.app = wait_until(self.accessible_app, "the program is not visible to assistive technology", 20)

    def accessible_app(self):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "tarvika":
                return app
        return None

    def key(self, window, name):
        # No window manager moves the focus: give it to the window the key is meant for.
        xdo("windowfocus", "--sync", window)
        xdo("key", "--clearmodifiers", name)

    def open_dialog(self, shortcut, title):
        self.key(self.window, shortcut)
        dialog = xdo("search", "--sync", "--onlyvisible", "--name", title).split()[0]
        xdo("windowfocus", "--sync", dialog)
        accessible = wait_until(lambda: self.accessible_dialog(title.strip("^$")),
                                f"the dialog '{title}' is not visible to assistive technology")
        return dialog, accessible

    def accessible_dialog(self, title):
        for node in find_all(self.app, "dialog"):
            if node.name == title and node.getState().contains(pyatspi.STATE_SHOWING):
                return node
        return None

    def close_dialog(self, dialog, title):
        self.key(dialog, "Escape")
        wait_until(lambda: dialog not in visible(title), f"Esc did not close the dialog '{title}'")

    def exit(self):
        choose_from_menu(self.app, self.window, "alt+p", "Konec", "e")
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise AssertionError("the program did not end on Exit")


def selected_name(voice_list):
    """The name of the list's selected entry, found by its state."""
    for item in voice_list:
        if item is not None and item.getState().contains(pyatspi.STATE_SELECTED):
            return item.name
    return None


def walk_the_voice_list(program, recorder):
    title = "^Nastavení hlasu$"
    opened = recorder.now()
    dialog, accessible = program.open_dialog("ctrl+h", title)
    lists = find_all(accessible, "list")
    assert len(lists) == 1, f"{len(lists)} lists in the voice dialog"
    voices = lists[0]
    assert voices.name == "Hlasy", f"the voice list is called '{voices.name}'"
    assert voices.childCount > 3, f"only {voices.childCount} voices"
    sliders = find_all(accessible, "slider")
    assert sorted(s.name for s in sliders) == ["Hlasitost", "Rychlost", "Výška"], [s.name for s in sliders]
    assert recorder.heard_since(opened), "opening the dialog said nothing"

    names = [selected_name(voices)]
    peaks = []
    for _ in range(3):
        recorder.wait_for_silence()
        start = recorder.now()
        program.key(dialog, "Down")
        names.append(wait_until(lambda: selected_name(voices) not in (None, names[-1]) and selected_name(voices),
                                f"Down did not move the selection from {names[-1]}"))
        assert recorder.heard_since(start), f"the voice '{names[-1]}' was not heard"
        peaks.append(recorder.peak(start))
    print("walked the voices:", names, "peaks:", peaks)
    program.close_dialog(dialog, title)


def look_at_the_sounds_dialog(program):
    title = "^Nastavení zvuků$"
    dialog, accessible = program.open_dialog("ctrl+d", title)
    boxes = {box.name: box.getState().contains(pyatspi.STATE_CHECKED) for box in find_all(accessible, "check box")}
    assert boxes == {"Povolit hlas": True, "Zvuky Tarviky": True}, boxes
    volume = find_all(accessible, "slider")
    assert [s.name for s in volume] == ["Hlasitost zvuků"], [s.name for s in volume]
    assert volume[0].queryValue().currentValue == 100, volume[0].queryValue().currentValue
    program.close_dialog(dialog, title)


def main():
    subprocess.run(["pactl", "info"], check=True, capture_output=True, timeout=10)
    work = tempfile.mkdtemp(prefix="tarvika-dialogs-")
    recorder = None
    program = None
    try:
        folder = fresh_copy(APP_SOURCE, work)
        recorder = Recorder(os.path.join(work, "speech.raw"))
        program = Program(folder)
        walk_the_voice_list(program, recorder)
        look_at_the_sounds_dialog(program)
        program.exit()
        program = None
        print("ok")
    finally:
        if program is not None and program.process.poll() is None:
            program.process.kill()
        if recorder is not None:
            recorder.stop()
        shutil.rmtree(work, ignore_errors=True)


main()
