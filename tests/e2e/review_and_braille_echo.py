#!/usr/bin/python3
"""Reading words in the screen review and typing a braille chord, as real X key events.

A program prints a line and asks for input. From the data entry dialog the review opens: Ctrl+Right
and Ctrl+Left read the word the caret has moved to, whether Ctrl or the arrow is let go first.
Then, with the braille keyboard on, the capital sign and the chord of J (dots 2, 4, 5) with its keys
a few milliseconds apart: the echo of the keys held before the last one is cut at once (or never
begins), "velké jé" is said, and the dialog types J.
What is said is read from the program's speech log (TARVIKA_SPEECH_LOG).
Run inside an X server and a D-Bus session (dbus-run-session xvfb-run ...), with a sound server.
Usage: review_and_braille_echo.py APP_DIR
"""
import os
import shutil
import sys
import tempfile

from desktop import Program, SpeechLog, no_auto_repeat, visible, wait_until, xdo

PROGRAM = b'10 PRINT "jedna dva tri, ctyri"\r\n20 INPUT A$\r\n30 PRINT A$\r\n'


def main():
    work = tempfile.mkdtemp(prefix="tarvika-words-")
    program = None
    try:
        log = SpeechLog(os.path.join(work, "speech.log"))
        program = Program(sys.argv[1], work, b"[keyboard]\r\nbraillekeys=1\r\n", {"TARVIKA_SPEECH_LOG": log.path})
        with open(os.path.join(program.folder, "words.bas"), "wb") as f:
            f.write(PROGRAM)
        program.start("words.bas", accessible=True)
        no_auto_repeat()
        program.key("ctrl+s")
        dialog = xdo("search", "--sync", "--onlyvisible", "--name", "^Vlož data$").split()[0]
        xdo("windowfocus", "--sync", dialog)
        log.quiet()

        xdo("key", "Down")
        review = xdo("search", "--sync", "--onlyvisible", "--name", "^Obrazovka$").split()[0]
        xdo("windowfocus", "--sync", review)
        log.quiet()
        # The caret starts before "jedna"; the memo moves it to the start of the next or last word.
        moves = [("Ctrl let go first", ["ctrl", "Right"], ["ctrl", "Right"], "dva"),
                 ("the arrow let go first", ["ctrl", "Right"], ["Right", "ctrl"], "tri"),
                 ("Ctrl+Left, Ctrl let go first", ["ctrl", "Left"], ["ctrl", "Left"], "dva")]
        for what, down, up, word in moves:
            start = len(log.events())
            xdo("keydown", *down)
            xdo("keyup", *up)
            log.quiet()
            assert log.said(start) == [word], f"{what}: said {log.said(start)}, not the word {word!r}"
            print(f"{what}: said {word!r}")
        xdo("key", "Escape")
        wait_until(lambda: review not in visible("^Obrazovka$"), "Escape did not close the review")

        xdo("windowfocus", "--sync", dialog)
        log.quiet()
        xdo("key", "l")  # the capital sign: said by nothing
        log.quiet()
        start = len(log.events())
        xdo("keydown", "--delay", "4", "d", "j", "k")
        xdo("keyup", "--delay", "4", "d", "j", "k")
        log.quiet()
        events = [e for e in log.events()[start:] if e[0] in ("say", "stop")]
        said = [text for event, text in events if event == "say"]
        assert said and said[-1] == "velké jé", f"the chord's echo was {said}"
        # Every echo before the chord's own was cut before anything else was said.
        for i, (event, text) in enumerate(events[:-1]):
            if event == "say" and text != "velké jé":
                assert events[i + 1][0] == "stop", f"'{text}' was said whole: {events}"
        print(f"the chord with its keys 4 ms apart: {events}")
        xdo("key", "Return")
        program.wait_for("\nJ")
        print("the chord typed J")
        program.exit()
        program = None
        print("ok")
    finally:
        if program is not None:
            program.kill()
        shutil.rmtree(work, ignore_errors=True)


main()
