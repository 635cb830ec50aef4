#!/usr/bin/python3
"""No sound server, no sound card, no speech service: the program runs with the screen alone.

1. The main window comes up, then one box (that belongs to it) says that no audio output could be
   opened; Start plays the game with the stored voice kept (no stop for a voice "not found"); the
   key "e" saves the game, and Exit writes it to ram.dat.
2. A first start without audio (no settings file yet) stores no switch-off of the voice: the next
   start, with the session's sound server, speaks.
Usage: no_audio.py APP_DIR
"""
import os
import shutil
import sys
import time

from desktop import Program, Recorder, key, start_openbox, stop, transient_for, wait_until, workspace

APP = sys.argv[1]
NOWHERE = {"PULSE_SERVER": "unix:/nonexistent/pulse", "ALSOFT_DRIVERS": "none",
           "SPEECHD_ADDRESS": "unix_socket:/nonexistent/speechd.sock", "SPEECHD_CMD": "/bin/false"}
STORED = b"[environment]\r\nlanguage=2000\r\n[Voice]\r\nperson=Slovak\r\n"


def screen_alone(work):
    program = Program(APP, work, STORED, NOWHERE).start()
    try:
        box = wait_until(program.boxes, "no box told that there is no audio output")[0]
        assert transient_for(box) == program.window, "the box does not belong to the main window"
        program.confirm_box()
        time.sleep(2)
        assert not program.boxes(), "more than one box at start"

        key(program.window, "ctrl+s")
        time.sleep(3)
        assert program.process.poll() is None, "Start ended the program"
        assert not program.boxes(), "Start showed a box"
        key(program.window, "e")  # at the title prompt: save the game (phase 0) and end the run
        time.sleep(2)
        program.exit()
        with open(program.ram_path(), "rb") as f:
            image = f.read()
        assert len(image) == 65536 and image[262] == ord("0"), "the game did not run and save"
        with open(program.ini_path(), "rb") as f:
            assert b"person=Slovak" in f.read(), "the stored voice was lost"
    finally:
        program.kill()


def first_start_without_audio_leaves_the_voice_on(work):
    program = Program(APP, work, None, NOWHERE).start()
    try:
        program.confirm_box()
        program.exit()
    finally:
        program.kill()
    with open(program.ini_path(), "rb") as f:
        settings = f.read()
    assert b"voiceallowed=0" not in settings, f"the first start switched the voice off: {settings!r}"

    recorder = Recorder(os.path.join(work, "heard.raw"))
    program = Program(APP, work).start()
    try:
        time.sleep(1)
        begin = recorder.now()
        key(program.window, "ctrl+s")
        assert recorder.spoken_since(begin, 10), "the start with a sound server was silent"
        assert not program.boxes(), "a box came at the start with a sound server"
        program.exit()
    finally:
        program.kill()
        recorder.stop()


def main():
    work = workspace("tarvika-no-audio-")
    wm = None
    try:
        wm = start_openbox()
        screen_alone(os.path.join(work, "stored"))
        first_start_without_audio_leaves_the_voice_on(os.path.join(work, "first"))
        print("ok")
    finally:
        stop(wm)
        shutil.rmtree(work, ignore_errors=True)


main()
