#!/usr/bin/python3
"""A sound server that hangs (stopped by SIGSTOP before the start) keeps nothing away.

The main window comes within a few seconds and answers: a second start in the same folder hands
over to it and opens no window of its own, and Exit ends a copy in another folder. Once the server
goes on, the window says its caption, and Start is heard.
Usage: stopped_sound_server.py APP_DIR
"""
import os
import shutil
import signal
import subprocess
import sys
import time

from desktop import MAIN, Program, Recorder, SoundServer, key, start_openbox, stop, visible, wait_until, workspace

APP = sys.argv[1]
ENGLISH = b"[environment]\r\nlanguage=2000\r\n"


def main():
    work = workspace("tarvika-stopped-server-")
    server = wm = program = recorder = None
    try:
        wm = start_openbox()
        server = SoundServer(work)
        recorder = Recorder(os.path.join(work, "heard.raw"), server.address)
        server.signal(signal.SIGSTOP)
        begun = time.monotonic()
        program = Program(APP, work, ENGLISH, {"PULSE_SERVER": server.address}).start()
        took = time.monotonic() - begun
        assert took < 5, f"the window took {took:.1f} s"

        second = subprocess.Popen(["./tarvika"], cwd=program.folder, env=program.env, stderr=subprocess.DEVNULL)
        assert second.wait(timeout=20) == 0, "the second copy did not end"
        time.sleep(1)
        assert visible(MAIN) == [program.window], f"a second window opened: {visible(MAIN)}"
        assert not program.boxes(), "a box came while the server was stopped"

        # Ended while the server still hangs: the program ends all the same.
        other = Program(APP, os.path.join(work, "other"), ENGLISH, {"PULSE_SERVER": server.address}).start()
        other.exit()

        begin = recorder.now()
        server.signal(signal.SIGCONT)
        assert recorder.spoken_since(begin, 10), "the window did not say that it speaks now"
        recorder.wait_for_silence()
        begin = recorder.now()
        key(program.window, "ctrl+s")
        assert recorder.spoken_since(begin, 10), "Start was not heard"
        program.exit()
        print("ok")
    finally:
        if program is not None:
            program.kill()
        if server is not None:
            server.stop()
        if recorder is not None:
            recorder.stop()
        stop(wm)
        shutil.rmtree(work, ignore_errors=True)


main()
