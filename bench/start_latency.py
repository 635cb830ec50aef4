#!/usr/bin/python3
"""Ctrl+S to the first audible sample at the sound server, on the real program in a real window.

Starts its own Xvfb and a private PulseAudio with a null sink, runs the program from a copy of
APP_DIR, presses Ctrl+S with XTest (one xdotool process reading commands, so the key leaves at the
moment it is written) and records the null sink's monitor with parec in pieces stamped on arrival.
The monitor's own delay is not taken off, so every figure is an upper bound of what is heard.
  (a) the built-in game, a fresh launch each time: the first Start after launch;
  (b) a one-line program of the user's, started again and again in one launch.
Usage: start_latency.py APP_DIR [launches] [starts]
"""
import array
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

RATE = 48000
LOUD = 300
FIRST_GOAL_MS = 20.0
LATER_GOAL_MS = 15.0


class Recorder:
    def __init__(self):
        self.samples = array.array("h")
        self.stamps = []  # (arrival time, samples received so far)
        self.lock = threading.Lock()
        self.process = subprocess.Popen(
            ["parec", "-d", "bench_null.monitor", "--format=s16le", f"--rate={RATE}", "--channels=1",
             "--latency-msec=2"], stdout=subprocess.PIPE, bufsize=0)
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        while True:
            data = self.process.stdout.read(192)
            if not data:
                return
            now = time.monotonic()
            with self.lock:
                self.samples.frombytes(data[: len(data) // 2 * 2])
                self.stamps.append((now, len(self.samples)))

    def first_loud_after(self, moment, timeout=3.0):
        """Milliseconds from `moment` to the first loud sample played after it, or None."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            time.sleep(0.05)
            with self.lock:
                stamps, samples = list(self.stamps), self.samples
                previous = 0
                for arrived, count in stamps:
                    if arrived >= moment:
                        for k in range(previous, count):
                            if abs(samples[k]) > LOUD:
                                played = arrived - (count - 1 - k) / RATE
                                if played >= moment - 0.002:
                                    return (played - moment) * 1000
                    previous = count
        return None

    def wait_quiet(self, seconds=0.5, timeout=20.0):
        """Waits until nothing has been loud for `seconds`: whatever the start said is over."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            time.sleep(0.05)
            with self.lock:
                recent = self.samples[-int(RATE * seconds):]
            if len(recent) >= int(RATE * seconds) and max(abs(s) for s in recent) <= LOUD:
                return
        raise AssertionError("the program never fell quiet")

    def stop(self):
        self.process.kill()


class Session:
    """Xvfb and a PulseAudio server of our own, with a null sink as the default."""

    def __init__(self, work):
        self.env = dict(os.environ, XDG_RUNTIME_DIR=os.path.join(work, "run"), HOME=os.path.join(work, "home"),
                        DISPLAY=":93", QT_QPA_PLATFORM="xcb")
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)
        os.makedirs(self.env["HOME"])
        os.environ.update(self.env)
        self.xvfb = subprocess.Popen(["Xvfb", ":93", "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                     stderr=subprocess.DEVNULL)
        subprocess.run(["pulseaudio", "-D", "-n", "--exit-idle-time=-1", "--system=false",
                        "--load=module-null-sink sink_name=bench_null", "--load=module-native-protocol-unix"],
                       check=True)
        for _ in range(100):
            if subprocess.run(["pactl", "info"], capture_output=True).returncode == 0 and \
                    subprocess.run(["xdpyinfo"], capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
        subprocess.run(["pactl", "set-default-sink", "bench_null"], check=True)
        self.keys = subprocess.Popen(["xdotool", "-"], stdin=subprocess.PIPE, text=True)

    def press(self, key):
        """Sends the key; returns the moment it left."""
        moment = time.monotonic()
        self.keys.stdin.write(f"key --clearmodifiers {key}\n")
        self.keys.stdin.flush()
        return moment

    def close(self):
        self.keys.kill()
        subprocess.run(["pulseaudio", "--kill"], capture_output=True)
        self.xvfb.kill()


def launch(app, folder, args):
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(app, folder)
    for stale in ("ram.dat", "tarvika.ini"):
        if os.path.exists(os.path.join(folder, stale)):
            os.remove(os.path.join(folder, stale))
    with open(os.path.join(folder, "ahoj.bas"), "w", encoding="utf-8") as bas:
        bas.write('10 PRINT "Ahoj"\n')
    program = subprocess.Popen(["./tarvika", *args], cwd=folder, stderr=subprocess.DEVNULL)
    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "Tarvika Basicu"],
                            capture_output=True, text=True, timeout=30).stdout.split()[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
    return program


def summary(values):
    return f"min {min(values):.1f} / median {statistics.median(values):.1f} / max {max(values):.1f} ms"


def report(what, figures, tried, goal_ms):
    """Prints the figures against a median goal; true when every try was heard and the goal met."""
    if not figures:
        print(f"{what}: never heard")
        return False
    ok = statistics.median(figures) <= goal_ms
    print(f"{what}, {len(figures)} of {tried} heard: {summary(figures)} "
          f"(goal: median <= {goal_ms:.0f} ms) {'met' if ok else 'NOT met'}")
    return ok and len(figures) == tried


def main():
    app = os.path.abspath(sys.argv[1])
    launches = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    starts = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    work = tempfile.mkdtemp(prefix="tarvika-start-")
    session = Session(work)
    recorder = Recorder()
    first, later = [], []
    try:
        for _ in range(launches):
            program = launch(app, os.path.join(work, "app"), [])
            recorder.wait_quiet()
            figure = recorder.first_loud_after(session.press("ctrl+s"))
            if figure is not None:
                first.append(figure)
            program.kill()
            program.wait()
        program = launch(app, os.path.join(work, "app"), ["ahoj.bas"])
        for _ in range(starts):
            recorder.wait_quiet()  # the program has said its line and ended
            figure = recorder.first_loud_after(session.press("ctrl+s"))
            if figure is not None:
                later.append(figure)
        program.kill()
        program.wait()
    finally:
        recorder.stop()
        session.close()
        shutil.rmtree(work, ignore_errors=True)

    met = report("(a) the game, first Start after launch", first, launches, FIRST_GOAL_MS)
    met = report("(b) a program started again", later, starts, LATER_GOAL_MS) and met
    print("(upper bounds: the monitor's own delay is included)")
    return 0 if met else 1


sys.exit(main())
