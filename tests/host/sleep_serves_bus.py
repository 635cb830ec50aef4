#!/usr/bin/python3
"""The host's sleep under a real X server and accessibility bus.

A window sleeps 300 ms on "p". Calls that assistive technology makes over AT-SPI during the pause
are answered at once, not after it; keys pressed during the pause are handled after it, in order.
Run inside an X server and a D-Bus session (dbus-run-session xvfb-run ...).
Usage: sleep_serves_bus.py SLEEP_PROBE
"""
import os
import queue
import statistics
import subprocess
import sys
import threading
import time

import pyatspi

PROBE = sys.argv[1]
ENV = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
ANSWER_MS = 20


def xdo(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True, timeout=30).stdout


def find(node, name, depth=0):
    if node is None or depth > 8:
        return None
    if node.name == name:
        return node
    for child in node:
        found = find(child, name, depth + 1)
        if found is not None:
            return found
    return None


def probe_text(timeout=20):
    deadline = time.time() + timeout
    while time.time() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == os.path.basename(PROBE):
                found = find(app, "probe text")
                if found is not None:
                    return found
        time.sleep(0.2)
    raise AssertionError("the probe's edit box is not visible to assistive technology")


def main():
    pyatspi.Registry.getDesktop(0)  # the accessibility bus is up before the probe starts
    probe = subprocess.Popen([PROBE], env=ENV, stdout=subprocess.PIPE, text=True)
    lines = queue.Queue()
    threading.Thread(target=lambda: [lines.put(l.split()) for l in probe.stdout], daemon=True).start()
    try:
        assert lines.get(timeout=20) == ["ready"]
        window = xdo("search", "--sync", "--onlyvisible", "--name", "^sleep probe$").split()[0]
        xdo("windowfocus", "--sync", window)
        text = probe_text().queryText()
        text.getText(0, -1)

        # A pause that no one calls into costs next to nothing: the sleep does not spin.
        xdo("key", "p")
        assert lines.get(timeout=10)[0] == "pause"
        resumed = lines.get(timeout=10)
        assert resumed[0] == "resumed", resumed
        assert float(resumed[2]) < 30, f"a quiet sleep used {resumed[2]} ms of CPU"
        print(f"a quiet pause used {float(resumed[2]):.1f} ms of CPU")

        # The CPU of a pause that answers calls grows with the calls a machine's speed lets through.
        proven = 0
        for attempt in range(6):
            xdo("key", "p")
            pause = lines.get(timeout=10)
            assert pause[0] == "pause", pause
            xdo("key", "a", "b", "c")
            keys_sent = time.monotonic()
            calls = []
            resumed = None
            while resumed is None:
                start = time.monotonic()
                assert text.getText(0, -1) == "what a screen reader reads"
                calls.append((start, time.monotonic()))
                try:
                    line = lines.get_nowait()
                    assert line[0] == "resumed", line
                    resumed = line
                except queue.Empty:
                    pass
            paused_from, paused_to, cpu_ms = float(pause[1]), float(resumed[1]), float(resumed[2])
            keys = [lines.get(timeout=10) for _ in range(3)]
            assert [k[:2] for k in keys] == [["key", "a"], ["key", "b"], ["key", "c"]], keys
            assert all(float(k[2]) >= paused_to for k in keys), f"a key was handled during the pause: {keys}"
            late = [(s, e) for s, e in calls if paused_from <= s < paused_to - 0.05 and e > paused_to]
            assert not late, f"a call made during the pause was answered only after it: {late}"
            times = [(e - s) * 1000 for s, e in calls if paused_from <= s and e <= paused_to]
            if keys_sent > paused_to or len(times) < 3:
                print(f"pause {attempt + 1}: the keys or the calls came too late to tell (a loaded machine)")
                continue
            print(f"pause {attempt + 1}: {len(times)} calls answered in median {statistics.median(times):.1f} ms,"
                  f" at most {max(times):.1f} ms (goal: {ANSWER_MS} ms); the sleep used {cpu_ms:.1f} ms of CPU;"
                  " the keys typed during it came after it, in order")
            assert statistics.median(times) <= ANSWER_MS, f"calls answered in {times} ms"
            proven += 1
            if proven == 3:
                break
        assert proven >= 2, f"only {proven} pauses could be measured"
        print("ok")
    finally:
        probe.kill()
        probe.wait(timeout=10)


main()
