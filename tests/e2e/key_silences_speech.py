#!/usr/bin/python3
"""A key pressed in the real window while a program speaks silences the sound server's output at once.

Device sounds are off, so speech is all that sounds. The program run speaks one long sentence and,
once a key has come, stays silent: nothing spoken after the cut can be taken for the cut speech. The null sink's monitor is recorded in small
pieces and every piece is stamped on arrival, which maps recorded samples to the clock the key press
is stamped on. The figure printed is key press -> last audible sample of the speech that was cut, as far as the
arrival stamps can tell (the monitor's own delay is not taken off).
Run inside an X server (xvfb-run) with a sound server whose default sink is the null sink ci_null.
Usage: key_silences_speech.py APP_DIR
"""
import array
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from desktop import fresh_copy, xdo

RATE = 48000
LOUD = 300
SILENT = 8  # 16-bit silence with dither
GOAL_MS = 15.0
# Stamping pieces on arrival leaves out the monitor's own delay (some tens of milliseconds), so the
# figure here is rough; bench/ measures it exactly. The test asks for a cut long before the text's end.
ALLOWED_MS = 150.0
PROGRAM = """10 PRINT "Tento dlhý text sa číta tak dlho že ho stlačený kláves preruší uprostred vety a potom je už ticho"
20 K$ = INKEY$: IF K$ = "" THEN 20
30 SLEEP 5000: GOTO 30
"""


class Recorder:
    def __init__(self):
        self.samples = array.array("h")
        self.stamps = []  # (arrival time, samples received so far)
        self.process = subprocess.Popen(
            ["parec", "-d", "ci_null.monitor", "--format=s16le", f"--rate={RATE}", "--channels=1",
             "--latency-msec=2"], stdout=subprocess.PIPE, bufsize=0)
        self.thread = threading.Thread(target=self.read, daemon=True)
        self.thread.start()

    def read(self):
        while True:
            data = self.process.stdout.read(192)
            if not data:
                return
            now = time.monotonic()
            self.samples.frombytes(data[: len(data) // 2 * 2])
            self.stamps.append((now, len(self.samples)))

    def time_of(self, index):
        """The clock time at which sample `index` was played (its piece's arrival, less its age)."""
        for arrived, count in self.stamps:
            if count > index:
                return arrived - (count - 1 - index) / RATE
        return None

    def stop(self):
        self.process.terminate()
        self.process.wait()


def main():
    work = tempfile.mkdtemp(prefix="tarvika-cut-")
    program = recorder = None
    try:
        folder = fresh_copy(sys.argv[1], work)
        with open(os.path.join(folder, "tarvika.ini"), "w") as ini:
            ini.write("[sounds]\ntarvikasounds=0\n")
        with open(os.path.join(folder, "cut.bas"), "w", encoding="utf-8") as bas:
            bas.write(PROGRAM)
        env = dict(os.environ, QT_QPA_PLATFORM="xcb")
        program = subprocess.Popen(["./tarvika", "cut.bas"], cwd=folder, env=env, stderr=subprocess.DEVNULL)
        window = xdo("search", "--sync", "--onlyvisible", "--name", "Tarvika Basicu").split()[0]
        xdo("windowfocus", "--sync", window)
        recorder = Recorder()
        time.sleep(1.0)
        xdo("key", "--clearmodifiers", "ctrl+s")

        # Wait until speech has sounded for half a second without a pause: the sentence is being spoken.
        deadline = time.monotonic() + 30
        loud_since = None
        while time.monotonic() < deadline:
            time.sleep(0.01)
            recent = recorder.samples[-RATE // 25:]
            if recent and max(abs(s) for s in recent) > LOUD:
                loud_since = loud_since or time.monotonic()
                if time.monotonic() - loud_since >= 0.5:
                    break
            else:
                loud_since = None
        else:
            print("the program never spoke")
            return 1
        before = time.monotonic()
        xdo("key", "x")
        after = time.monotonic()
        key_time = (before + after) / 2
        time.sleep(1.5)
        recorder.stop()

        samples = recorder.samples
        # The last audible sample before the first stretch of digital silence (10 ms) after the key.
        start = next(i for i, (t, c) in enumerate(recorder.stamps) if t >= key_time - 0.2)
        index = recorder.stamps[start][1]
        gap = RATE * 10 // 1000
        last_loud = None
        quiet = 0
        while index < len(samples):
            if abs(samples[index]) > SILENT:
                last_loud, quiet = index, 0
            else:
                quiet += 1
                if quiet >= gap and last_loud is not None and recorder.time_of(last_loud) >= key_time - 0.05:
                    break
            index += 1
        if last_loud is None:
            print("nothing was audible around the key press")
            return 1
        if os.environ.get("SHOW_ENVELOPE"):
            k = next(c for t, c in recorder.stamps if t >= key_time)
            for w in range(k - RATE // 10, min(len(samples), k + RATE // 4), RATE // 200):
                print(f"{(w - k) * 1000 // RATE:6d} ms {max(abs(x) for x in samples[w:w + RATE // 200]):6d}")
        silence_ms = (recorder.time_of(last_loud) - key_time) * 1000
        print(f"key press -> last audible sample of the cut speech: {silence_ms:.1f} ms "
              f"(goal {GOAL_MS:.0f} ms at the sink; rough here, the test allows {ALLOWED_MS:.0f} ms)")
        return 0 if silence_ms <= ALLOWED_MS else 1
    finally:
        if recorder:
            recorder.process.kill()
        if program:
            program.kill()
        shutil.rmtree(work, ignore_errors=True)


sys.exit(main())
