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

import pyatspi
from desktop import Program, Recorder, find_all, key, visible, wait_until

APP_SOURCE = sys.argv[1]


def open_dialog(program, shortcut, title):
    program.key(shortcut)
    return program.dialog(title)


def close_dialog(dialog, title):
    key(dialog, "Escape")
    wait_until(lambda: dialog not in visible(f"^{title}$"), f"Esc did not close the dialog '{title}'")


def selected_name(voice_list):
    """The name of the list's selected entry, found by its state."""
    for item in voice_list:
        if item is not None and item.getState().contains(pyatspi.STATE_SELECTED):
            return item.name
    return None


def walk_the_voice_list(program, recorder):
    title = "Nastavení hlasu"
    opened = recorder.now()
    dialog, accessible = open_dialog(program, "ctrl+h", title)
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
        key(dialog, "Down")
        names.append(wait_until(lambda: selected_name(voices) not in (None, names[-1]) and selected_name(voices),
                                f"Down did not move the selection from {names[-1]}"))
        assert recorder.heard_since(start), f"the voice '{names[-1]}' was not heard"
        peaks.append(recorder.peak(start))
    print("walked the voices:", names, "peaks:", peaks)
    close_dialog(dialog, title)


def look_at_the_sounds_dialog(program):
    title = "Nastavení zvuků"
    dialog, accessible = open_dialog(program, "ctrl+d", title)
    boxes = {box.name: box.getState().contains(pyatspi.STATE_CHECKED) for box in find_all(accessible, "check box")}
    assert boxes == {"Povolit hlas": True, "Zvuky Tarviky": True}, boxes
    volume = find_all(accessible, "slider")
    assert [s.name for s in volume] == ["Hlasitost zvuků"], [s.name for s in volume]
    assert volume[0].queryValue().currentValue == 100, volume[0].queryValue().currentValue
    close_dialog(dialog, title)


def main():
    subprocess.run(["pactl", "info"], check=True, capture_output=True, timeout=10)
    work = tempfile.mkdtemp(prefix="tarvika-dialogs-")
    recorder = None
    program = None
    try:
        recorder = Recorder(os.path.join(work, "speech.raw"))
        program = Program(APP_SOURCE, work).start(accessible=True)
        walk_the_voice_list(program, recorder)
        look_at_the_sounds_dialog(program)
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
