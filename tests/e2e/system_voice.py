#!/usr/bin/python3
"""The desktop's speech service as a user meets it, in a real window under openbox.

1. No speech service can be reached and the engine is chosen: the window comes up with no box;
   Ctrl+H then Esc leaves the settings file byte for byte.
2. The system voice is stored as chosen and cannot be reached: the main window comes first, then
   one box that belongs to it; Start then speaks with the engine (its level is measured).
3. With a speech-dispatcher of the test's own, Start speaks the game with the system voice as loud
   as the engine (within 3 dB) and without clipping. Killed by its pid in the middle of a text,
   the service is reported in one box, the engine speaks on, and Exit writes ram.dat.
4. Closing the window in the middle of the system voice's text ends the program and the service
   stops speaking with it.
5. A service that hangs (stopped by its pid) does not keep Exit from ending the program.
6. A second start while the stored system voice is still connecting (the service stopped by its
   pid) shows no box; once the service answers, the system voice says that the program was
   started again, and the speech is heard.
Usage: system_voice.py APP_DIR
"""
import os
import shutil
import signal
import subprocess
import sys
import time

from desktop import (Program, Recorder, SpeechService, close_request, key, start_openbox, stop, transient_for, visible,
                     wait_until, workspace)

APP = sys.argv[1]
UNREACHABLE = {"SPEECHD_ADDRESS": "unix_socket:/nonexistent/speechd.sock", "SPEECHD_CMD": "/bin/false"}
ENGLISH = b"[environment]\r\nlanguage=2000\r\n"
CHOSEN = ENGLISH + b"[Voice]\r\nSAPI5=1\r\n"


def quiet_start(work):
    stored = ENGLISH + b"[Voice]\r\nperson=Czech\r\npitch=70\r\nspeed=200\r\nvolume=200\r\n; mine\r"
    program = Program(APP, work, stored, UNREACHABLE).start()
    try:
        time.sleep(3)
        assert not program.boxes(), "a box greeted a start that does not want the system voice"
        key(program.window, "ctrl+h")
        dialog = wait_until(lambda: visible("^Voice settings$"), "Ctrl+H opened no voice dialog")[0]
        time.sleep(1)
        key(dialog, "Escape")
        wait_until(lambda: not visible("^Voice settings$"), "Esc did not close the voice dialog")
        with open(program.ini_path(), "rb") as f:
            assert f.read() == stored, "Ctrl+H and Esc changed the settings file"
        program.exit()
    finally:
        program.kill()


def start_and_listen(program, recorder, seconds=8):
    """Start (Ctrl+S): the game's greeting and title; the loudness of what was heard."""
    recorder.wait_for_silence()
    begin = recorder.now()
    key(program.window, "ctrl+s")
    time.sleep(seconds)
    return recorder.loudness(begin)


def stored_choice_unreachable(work, recorder):
    program = Program(APP, work, CHOSEN, UNREACHABLE).start()
    try:
        box = wait_until(program.boxes, "no box told that the speech service cannot be reached")[0]
        assert transient_for(box) == program.window, "the box does not belong to the main window"
        program.confirm_box()
        time.sleep(1)
        assert not program.boxes(), "the failure was told more than once"
        engine = start_and_listen(program, recorder)
        assert engine[0] > -40, f"the engine did not speak the game: {engine}"
        assert not program.boxes(), "Start showed a box"
        program.exit()
        return engine
    finally:
        program.kill()


def system_voice_killed_mid_text(work, recorder, engine):
    service = SpeechService(work)
    env = {"SPEECHD_ADDRESS": service.address(), "SPEECHD_CMD": "/bin/false"}
    program = Program(APP, work, CHOSEN, env).start()
    try:
        time.sleep(1)
        assert not program.boxes(), "a box at a start whose speech service answers"
        voice = start_and_listen(program, recorder)
        print(f"level of the game's opening: engine {engine[0]:.1f} dBFS, peak {engine[1]}; "
              f"system voice {voice[0]:.1f} dBFS, peak {voice[1]}, {voice[2]} samples at full scale; "
              f"difference {voice[0] - engine[0]:+.1f} dB (goal within 3 dB, none at full scale)")
        assert abs(voice[0] - engine[0]) <= 3, "the system voice is not as loud as the engine"
        assert voice[2] == 0, "the system voice clips"

        # At the title prompt: the rules, a long text.
        begin = recorder.now()
        key(program.window, "p")
        assert recorder.spoken_since(begin), "the rules were not spoken"
        time.sleep(1)
        service.signal(signal.SIGKILL)
        box = wait_until(program.boxes, "the lost speech service was not told", 10)[0]
        assert transient_for(box) == program.window, "the box does not belong to the main window"
        program.confirm_box()
        # The rest of the rules, read by the engine.
        assert recorder.spoken_since(recorder.now()), "the engine did not speak after the service was lost"
        time.sleep(2)
        assert not program.boxes(), "the loss was told more than once"
        program.exit()
        assert os.path.getsize(program.ram_path()) == 65536, "ram.dat was not written"
    finally:
        program.kill()
        service.stop()


def close_request_silences_the_service(work, recorder):
    service = SpeechService(work)
    env = {"SPEECHD_ADDRESS": service.address(), "SPEECHD_CMD": "/bin/false"}
    program = Program(APP, work, CHOSEN, env).start()
    try:
        recorder.wait_for_silence()
        begin = recorder.now()
        key(program.window, "ctrl+s")
        assert recorder.spoken_since(begin), "the system voice did not speak"
        time.sleep(1)
        close_request(program.window)  # no key: a key would silence the speech itself
        program.wait_end(10)
        ended = recorder.now()
        time.sleep(2)
        assert not recorder.spoken_since(ended + 22050, timeout=0.5), "the service went on speaking after the end"
    finally:
        program.kill()
        service.stop()


def hung_service_does_not_hold_up_exit(work):
    service = SpeechService(work)
    env = {"SPEECHD_ADDRESS": service.address(), "SPEECHD_CMD": "/bin/false"}
    program = Program(APP, work, CHOSEN, env).start()
    try:
        time.sleep(1)
        if os.path.exists(program.ram_path()):
            os.remove(program.ram_path())
        service.signal(signal.SIGSTOP)
        program.exit(timeout=10)
        assert os.path.getsize(program.ram_path()) == 65536, "ram.dat was not written"
    finally:
        program.kill()
        service.stop()


def second_start_while_the_system_voice_connects(work, recorder):
    service = SpeechService(work)
    log = os.path.join(work, "said.log")
    env = {"SPEECHD_ADDRESS": service.address(), "SPEECHD_CMD": "/bin/false", "TARVIKA_SPEECH_LOG": log}
    service.signal(signal.SIGSTOP)
    program = Program(APP, work, CHOSEN, env).start()
    try:
        second = subprocess.Popen(["./tarvika"], cwd=program.folder, env=program.env, stderr=subprocess.DEVNULL)
        assert second.wait(timeout=20) == 0, "the second copy did not end"
        time.sleep(1)
        assert not program.boxes(), "a box came for the second start"
        begin = recorder.now()
        service.signal(signal.SIGCONT)

        def said():
            with open(log, encoding="utf-8") as f:
                return "say The program was started again; this window goes on." in f.read()
        wait_until(lambda: os.path.exists(log) and said(), "the second start was not said", 15)
        assert recorder.spoken_since(begin, 10), "the system voice was not heard"
        assert not program.boxes(), "a box came for the second start"
        program.exit()
    finally:
        program.kill()
        service.stop()


def main():
    work = workspace("tarvika-system-voice-")
    recorder = wm = None
    try:
        wm = start_openbox()
        recorder = Recorder(os.path.join(work, "heard.raw"))
        quiet_start(work)
        engine = stored_choice_unreachable(work, recorder)
        system_voice_killed_mid_text(work, recorder, engine)
        close_request_silences_the_service(work, recorder)
        hung_service_does_not_hold_up_exit(work)
        second_start_while_the_system_voice_connects(work, recorder)
        print("ok")
    finally:
        if recorder is not None:
            recorder.stop()
        stop(wm)
        shutil.rmtree(work, ignore_errors=True)


main()
