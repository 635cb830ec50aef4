#!/usr/bin/python3
"""The program beside the Orca screen reader: one voice at a time.

Orca runs in this session with the desktop's screen reader switch on, speaking through the
session's speech-dispatcher. Real key presses play the first turns of the game, type the players'
names in the data entry dialog, walk the review, and visit the voice and sounds dialogs. Orca's
debug log (a SPEECH OUTPUT line for each text it speaks) and the program's own speech log
(TARVIKA_SPEECH_LOG) then show that
- the program says nothing of what Orca reads: typed characters, the review's lines, the dialogs'
  controls and values (it keeps the review's F2 position);
- no text is spoken by both voices at overlapping times;
- Orca announces the dialogs by their names, the data entry box by the question being asked and
  the voice list by its chosen voice;
- the program answers assistive technology at once all through the game, its pauses and sleeps
  included (the key events that timed out between the program and Orca are reported).
Run inside an X server and a D-Bus session (dbus-run-session xvfb-run ...), with a sound server and
speech-dispatcher (scripts/session.sh starts both, for scripts/test.sh and scripts/ctest.sh).
Usage: beside_orca.py APP_DIR
"""
import datetime
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from desktop import accessible_app, find_all, fresh_copy, screen_text, visible, wait_until, xdo
from gi.repository import Gio, GLib

APP_SOURCE = sys.argv[1]
# An answer this slow means the program's event loop stood still.
SLOW_ANSWER = 0.25
SLOW_ALLOWED = 2

# Orca writes its debug log through a buffer; this starts it with the log written line by line, so
# that the test can follow it.
ORCA_LAUNCHER = r"""
import builtins, runpy, sys
log, prefs = sys.argv[1], sys.argv[2]
_open = builtins.open
def line_by_line(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode:
        return _open(file, mode, buffering=1, encoding="utf-8")
    return _open(file, mode, *args, **kwargs)
builtins.open = line_by_line
sys.argv = ["orca", "--user-prefs", prefs, "--disable", "braille", "--debug-file", log]
runpy.run_path("/usr/bin/orca", run_name="__main__")
"""


def desktop_screen_reader_switch(on):
    """What a desktop's screen reader switch does (Orca started by hand does not)."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled", GLib.Variant("b", on))),
                  None, Gio.DBusCallFlags.NONE, 10000, None)


def normalized(text):
    return re.sub(r"[\W_]+", " ", text.replace("&", "").lower()).strip()


# Asks the program over AT-SPI, again and again, for the length of its screen text, as a screen
# reader keeps asking it things; writes "<start> <seconds the answer took>" for each call.
LATENCY_PROBE = r"""
import sys, time
import pyatspi
out = open(sys.argv[1], "w", buffering=1)
def memo():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "tarvika":
            stack = [app]
            while stack:
                node = stack.pop()
                if node.getRoleName() == "text":
                    return node.queryText()
                stack.extend(c for c in node if c is not None)
    return None
text = None
while text is None:
    try:
        text = memo()
    except Exception:
        pass
    time.sleep(0.2)
while True:
    start = time.time()
    try:
        text.characterCount
    except Exception:
        time.sleep(0.05)
        continue
    out.write(f"{start} {time.time() - start}\n")
    time.sleep(0.05)
"""


class Orca:
    LINE = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - SPEECH OUTPUT: '(.*)'\s*\{")

    def __init__(self, work):
        self.log = os.path.join(work, "orca.log")
        self.process = subprocess.Popen(["/usr/bin/python3", "-c", ORCA_LAUNCHER, self.log,
                                         os.path.join(work, "orca-prefs")],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Orca greets once it is up; on a loaded machine that takes a while.
        wait_until(lambda: self.speech(), "Orca never spoke", timeout=180)

    def speech(self):
        """(seconds since the epoch, text) of every SPEECH OUTPUT line so far."""
        if not os.path.exists(self.log):
            return []
        today = datetime.date.today()
        said = []
        with open(self.log, encoding="utf-8", errors="replace") as f:
            for line in f:
                match = self.LINE.match(line)
                if match:
                    hours, minutes, seconds, text = match.groups()
                    moment = datetime.datetime.combine(today, datetime.time()) + datetime.timedelta(
                        hours=int(hours), minutes=int(minutes), seconds=float(seconds))
                    said.append((moment.timestamp(), text))
        return said

    def stop(self):
        self.process.kill()
        self.process.wait(timeout=20)


class Program:
    def __init__(self, folder, work):
        self.speech_log = os.path.join(work, "program-speech.log")
        self.stderr_path = os.path.join(work, "program.err")
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   TARVIKA_SPEECH_LOG=self.speech_log, QT_MESSAGE_PATTERN="%{time h:mm:ss.zzz} %{message}")
        with open(self.stderr_path, "w") as err:
            self.process = subprocess.Popen(["./tarvika"], cwd=folder, env=env, stderr=err)
        self.window = xdo("search", "--sync", "--onlyvisible", "--name", "Tarvika Basicu").split()[0]
        self.app = wait_until(accessible_app, "the program is not visible to assistive technology")
        self.memo = wait_until(lambda: (find_all(self.app, "text") or [None])[0], "no screen memo")

    def screen(self):
        return screen_text(self.memo)

    def wait_for(self, part, timeout=60):
        wait_until(lambda: part in self.screen(), f"'{part}' never appeared on the screen", timeout)

    def settle(self, quiet=3.0, timeout=90):
        """Waits until the screen and the program's voice have been still for `quiet` seconds."""
        last, since, deadline = None, time.time(), time.time() + timeout
        while time.time() < deadline:
            now = (self.screen(), os.path.getsize(self.speech_log) if os.path.exists(self.speech_log) else 0)
            if now != last:
                last, since = now, time.time()
            elif time.time() - since >= quiet:
                return
            time.sleep(0.2)
        raise AssertionError("the program never settled")

    def key(self, name, window=None):
        xdo("windowfocus", "--sync", window or self.window)
        xdo("key", "--clearmodifiers", name)

    def speech(self):
        """(seconds since the epoch, event, text) of each line of the program's speech log."""
        events = []
        if os.path.exists(self.speech_log):
            with open(self.speech_log, encoding="utf-8") as f:
                for line in f:
                    parts = line.rstrip("\n").split(" ", 2)
                    events.append((float(parts[0]), parts[1], parts[2] if len(parts) > 2 else ""))
        return events

    def said(self):
        """(start, end, text) of every text the program handed to its voice: it lasts until the
        voice fell silent or was cut."""
        events = self.speech()
        spans = []
        for i, (moment, event, text) in enumerate(events):
            if event != "say":
                continue
            end = next((m for m, e, _ in events[i + 1:] if e in ("end", "stop")), time.time())
            spans.append((moment, end, text))
        return spans

    def key_timeouts(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return sum(1 for line in f if "keyEventError" in line)

    def exit(self):
        # Program > Exit through assistive technology: the menu's keys are not what is tested here.
        exits = [item for item in find_all(self.app, "menu item") if item.name == "Konec"]
        assert exits, "no Exit item in the menu"
        exits[0].queryAction().doAction(0)
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise AssertionError("the program did not end on Exit")


class Steps:
    """Named spans of the run."""

    def __init__(self):
        self.spans = []

    def run(self, name, action, after=2.0):
        start = time.time()
        action()
        time.sleep(after)  # what the step set off is still being said
        self.spans.append((name, start, time.time()))


def orca_spans(said):
    """Orca's texts with the time each may have sounded: until its next text cut it, at most as
    long as the text takes at Orca's rate (about 12 characters a second)."""
    spans = []
    for i, (moment, text) in enumerate(said):
        end = moment + 0.3 + len(text) / 12.0
        if i + 1 < len(said):
            end = min(end, said[i + 1][0])
        spans.append((moment, end, text))
    return spans


def overlap(a, b):
    return max(0.0, min(a[1], b[1]) - max(a[0], b[0]))


def main():
    work = tempfile.mkdtemp(prefix="tarvika-orca-")
    orca = program = prober = None
    try:
        folder = fresh_copy(APP_SOURCE, work)

        pyatspi.Registry.getDesktop(0)  # the accessibility bus is up
        desktop_screen_reader_switch(True)
        orca = Orca(work)
        program = Program(folder, work)
        latencies = os.path.join(work, "latency.log")
        prober = subprocess.Popen(["/usr/bin/python3", "-c", LATENCY_PROBE, latencies])
        steps = Steps()

        program.key("ctrl+s")
        program.wait_for("otazník.")
        program.settle()
        program.key("x")
        program.wait_for("hráči")
        program.settle()

        def type_name(name):
            dialog = xdo("search", "--sync", "--onlyvisible", "--name", "^Vlož data$").split()[0]
            xdo("windowfocus", "--sync", dialog)
            time.sleep(2.0)  # Orca announces the dialog and its box
            steps.run(f"typing {name}", lambda: [(xdo("key", "--clearmodifiers", letter), time.sleep(0.8))
                                                  for letter in name])
            xdo("key", "--clearmodifiers", "Return")
            wait_until(lambda: dialog not in visible("^Vlož data$"), "the data entry dialog did not close")

        program.key("2")
        type_name("Jan")
        program.wait_for("hráča číslo 2")
        type_name("Eva")
        program.wait_for("Jan, hraj!")
        program.settle()

        program.key("Down")
        review = xdo("search", "--sync", "--onlyvisible", "--name", "^Obrazovka$").split()[0]
        time.sleep(2.0)
        for key in ("Up", "Up", "Up", "Down", "Right", "Right", "Left", "ctrl+Right"):
            steps.run(f"review {key}", lambda key=key: program.key(key, review), after=1.2)
        steps.run("review F2", lambda: program.key("F2", review), after=2.5)
        program.key("Escape", review)
        wait_until(lambda: review not in visible("^Obrazovka$"), "Esc did not close the review")
        program.settle()
        program.key("e")
        program.wait_for("hotovo")
        program.settle()

        voice_opened = time.time()
        program.key("ctrl+h")
        voice = xdo("search", "--sync", "--onlyvisible", "--name", "^Nastavení hlasu$").split()[0]
        steps.run("voice dialog opens", lambda: None, after=3.0)
        lists = find_all(program.app, "list")
        chosen = [item.name for item in (lists[0] if lists else [])
                  if item is not None and item.getState().contains(pyatspi.STATE_SELECTED)]
        for key in ("Down", "Down", "Tab", "Right", "Tab", "Right"):
            steps.run(f"voice dialog {key}", lambda key=key: program.key(key, voice), after=1.5)
        program.key("Escape", voice)
        wait_until(lambda: voice not in visible("^Nastavení hlasu$"), "Esc did not close the voice dialog")
        program.settle()

        program.key("ctrl+d")
        sounds = xdo("search", "--sync", "--onlyvisible", "--name", "^Nastavení zvuků$").split()[0]
        steps.run("sounds dialog opens", lambda: None, after=3.0)
        for key in ("Tab", "space", "space", "Tab"):
            steps.run(f"sounds dialog {key}", lambda key=key: program.key(key, sounds), after=1.5)
        program.key("Escape", sounds)
        wait_until(lambda: sounds not in visible("^Nastavení zvuků$"), "Esc did not close the sounds dialog")
        program.settle()
        prober.kill()
        program.exit()
        program_exited = program
        program = None

        ours = program_exited.said()
        theirs = orca_spans(orca.speech())
        failures = []

        # The steps Orca reads: the program keeps quiet there, but for the review's position.
        print("step: what Orca said / what the program said, and how long both spoke at once")
        for name, start, end in steps.spans:
            mine = [s for s in ours if start <= s[0] < end]
            orca_said = [s for s in theirs if start <= s[0] < end]
            both = sum(overlap(a, b) for a in mine for b in theirs)
            print(f"  {name}: Orca {[s[2] for s in orca_said]} / program {[s[2] for s in mine]},"
                  f" together {both:.2f} s")
            for s in mine:
                if not (name == "review F2" and s[2].startswith("řádek")):
                    failures.append(f"{name}: the program said '{s[2]}', which Orca reads")

        # No text in both voices at once.
        for a in ours:
            for b in theirs:
                mine, orca_text = normalized(a[2]), normalized(b[2])
                same = mine and orca_text and (mine == orca_text or (len(mine) > 3 and mine in orca_text)
                                               or (len(orca_text) > 3 and orca_text in mine))
                if same and overlap(a, b) > 0:
                    failures.append(f"both voices said '{a[2]}' / '{b[2]}' at once")

        # The names a user needs.
        orca_after = lambda moment: " ".join(t for m, _, t in theirs if m >= moment)
        everything = orca_after(0)
        for name in ("Vlož data", "napíš meno hráča číslo 1", "Obrazovka", "Nastavení hlasu", "Nastavení zvuků"):
            if name not in everything:
                failures.append(f"Orca never said '{name}'")
        if not chosen or chosen[0] not in orca_after(voice_opened):
            failures.append(f"Orca did not name the chosen voice {chosen} when the voice dialog opened")

        # The program answers assistive technology at once all through the game, its pauses and
        # sleeps included. (A sleep that stopped the event loop held an answer 300 to 900 ms.)
        with open(latencies) as f:
            answers = sorted(float(line.split()[1]) for line in f if len(line.split()) == 2)
        slow = [a for a in answers if a > SLOW_ANSWER]
        print(f"AT-SPI calls to the program: {len(answers)}, answered in median {answers[len(answers) // 2] * 1000:.1f}"
              f" ms, at most {answers[-1] * 1000:.0f} ms; {len(slow)} took over {SLOW_ANSWER * 1000:.0f} ms"
              f" (goal: at most {SLOW_ALLOWED}, for a loaded machine's hiccups)")
        if len(answers) < 100 or len(slow) > SLOW_ALLOWED:
            failures.append(f"{len(slow)} of {len(answers)} calls to the program took over {SLOW_ANSWER} s")
        # Reported, not required: on a loaded machine Orca itself may take longer than the 100 ms
        # that Qt's bridge gives it to answer a key, while it works through a window's events.
        print(f"key events that timed out between the program and Orca: {program_exited.key_timeouts()}")

        assert not failures, "\n".join(failures)
        print("ok")
    finally:
        if prober is not None and prober.poll() is None:
            prober.kill()
        if program is not None and program.process.poll() is None:
            program.process.kill()
        if orca is not None:
            orca.stop()
        desktop_screen_reader_switch(False)
        if os.environ.get("KEEP_WORK"):
            print("kept", work)
        else:
            shutil.rmtree(work, ignore_errors=True)


main()
