#!/usr/bin/python3
"""One program, one saved game, in real windows under openbox.

1. A second start in the same folder, naming a program, ends at once; the running window comes
   forward from being minimised, says so and loads that program.
2. While the running copy cannot answer (stopped by its pid), a third start opens, tells why in a
   box that belongs to its window, and never writes ram.dat; the running copy's Exit does.
3. A copy in another folder runs beside them.
4. A lock that a copy on another computer left two days ago (a shared folder) gives way: the
   program starts as the owner, tells the user once, in the session's language, and its Exit
   writes ram.dat.
Usage: second_copy.py APP_DIR
"""
import os
import shutil
import signal
import subprocess
import sys
import time

from desktop import (MAIN, Program, Recorder, start_openbox, stop, transient_for, visible, wait_until, workspace,
                     xdo)

APP = sys.argv[1]
ENGLISH = b"[environment]\r\nlanguage=2000\r\n"


def second_start_brings_the_first_forward(work, recorder):
    first = Program(APP, work, ENGLISH).start()
    xdo("windowminimize", "--sync", first.window)
    wait_until(lambda: first.window not in visible(MAIN), "the window was not minimised")
    time.sleep(1)

    begin = recorder.now()
    program = os.path.join(work, "hello.bas")
    with open(program, "w") as f:
        f.write('10 PRINT "ahoj"\n')
    second = subprocess.Popen(["./tarvika", program], cwd=first.folder, env=first.env, stderr=subprocess.DEVNULL)
    assert second.wait(timeout=20) == 0, "the second copy did not end"
    wait_until(lambda: first.window in visible(MAIN), "the running window did not come back")
    wait_until(lambda: xdo("getactivewindow").strip() == first.window, "the running window is not active")
    assert visible(MAIN) == [first.window], f"more than one main window: {visible(MAIN)}"
    assert recorder.spoken_since(begin), "the running copy did not say that it was started again"
    title = xdo("getwindowname", first.window)
    assert "hello.bas" in title, f"the running copy did not load the program it was handed: {title}"
    return first


def unreachable_copy_keeps_its_hands_off_the_saved_game(work, first):
    with open(first.ram_path(), "wb") as f:
        f.write(b"\x07" * 65536)
    os.kill(first.process.pid, signal.SIGSTOP)
    try:
        third = Program(APP, work).start()
        try:
            box = wait_until(third.boxes, "the copy that cannot reach the running one did not say why", 20)[0]
            assert transient_for(box) == third.window, "the box does not belong to the new window"
            third.confirm_box()
            third.exit()
        finally:
            third.kill()
        with open(first.ram_path(), "rb") as f:
            assert f.read() == b"\x07" * 65536, "the third copy wrote ram.dat"
    finally:
        os.kill(first.process.pid, signal.SIGCONT)
    first.exit()
    with open(first.ram_path(), "rb") as f:
        assert f.read() == b"\0" * 65536, "the running copy's Exit did not write its memory image"


def another_folder_is_another_program(work):
    one = Program(APP, os.path.join(work, "one"), ENGLISH).start()
    two = Program(APP, os.path.join(work, "two"), ENGLISH).start()
    try:
        time.sleep(1)
        assert not one.boxes() and not two.boxes(), "two folders got in each other's way"
        two.exit()
        one.exit()
    finally:
        one.kill()
        two.kill()


def old_lock_of_another_computer_gives_way(work):
    log = os.path.join(work, "stale-speech.log")
    folder = os.path.join(work, "stale")
    program = Program(APP, folder, env={"TARVIKA_SPEECH_LOG": log})
    lock = os.path.join(program.folder, ".tarvika.lock")
    with open(lock, "w") as f:
        f.write("4242\ntarvika\nnotebook-elsewhere\n")
    two_days_ago = time.time() - 2 * 24 * 3600
    os.utime(lock, (two_days_ago, two_days_ago))
    try:
        program.start()
        program.confirm_box(timeout=20)
        time.sleep(1)
        assert not program.boxes(), "the user was told more than once"
        program.exit()
    finally:
        program.kill()
    assert os.path.exists(program.ram_path()), "Exit did not write ram.dat"
    with open(log, encoding="utf-8") as f:
        told = [line for line in f if " say " in line and "notebook-elsewhere" in line]
    assert len(told) == 1, f"the box naming the other computer was said {len(told)} times: {told}"
    assert "Zámek" in told[0], f"not told in Czech: {told[0]}"

    again = Program(APP, folder).start()
    try:
        time.sleep(1)
        assert not again.boxes(), "the next start told it again"
        again.exit()
    finally:
        again.kill()


def main():
    work = workspace("tarvika-second-copy-")
    recorder = wm = first = None
    try:
        wm = start_openbox()
        recorder = Recorder(os.path.join(work, "heard.raw"))
        first = second_start_brings_the_first_forward(work, recorder)
        unreachable_copy_keeps_its_hands_off_the_saved_game(work, first)
        another_folder_is_another_program(work)
        old_lock_of_another_computer_gives_way(work)
        print("ok")
    finally:
        if first is not None:
            first.kill()
        if recorder is not None:
            recorder.stop()
        stop(wm)
        shutil.rmtree(work, ignore_errors=True)


main()
