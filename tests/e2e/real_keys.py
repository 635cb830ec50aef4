#!/usr/bin/env python3
"""Real X key events into the main window's key path (run inside an X server, e.g. xvfb-run).

1. A key held for two seconds auto-repeats as key-downs, and only its real release reaches the
   key-up handler: no synthetic release.
2. Six-key braille chords pressed and released in random orders type their cell at the first
   release, every time.
Usage: real_keys.py KEY_PROBE BRAILLE_TABLE
"""
import random
import subprocess
import sys
import time

probe_path, table_path = sys.argv[1], sys.argv[2]
DOTS = {"f": "1", "d": "2", "s": "3", "j": "4", "k": "5", "l": "6"}


def cells(path):
    """Pattern -> Windows-1250 bytes of the [characters] section."""
    table, section = {}, None
    with open(path, "rb") as f:
        for raw in f.read().split(b"\n"):
            line = raw.rstrip(b"\r")
            if line.startswith(b"["):
                section = line[1:-1]
            elif section == b"characters" and b"=" in line:
                text, pattern = line.split(b"=", 1)
                table.setdefault(pattern.decode(), text)
    return table


def xdo(*args):
    subprocess.run(["xdotool", *args], check=True)


probe = subprocess.Popen([probe_path, table_path], stdout=subprocess.PIPE, text=True)
try:
    assert probe.stdout.readline().strip() == "ready"
    wid = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "key probe"],
                         capture_output=True, text=True, timeout=20, check=True).stdout.split()[0]
    xdo("windowfocus", "--sync", wid)
    subprocess.run(["xset", "r", "on"], check=False)
    subprocess.run(["xset", "r", "rate", "250", "30"], check=False)
    time.sleep(0.5)

    lines = []

    def read_until(marker_count, predicate, timeout=5.0):
        deadline = time.time() + timeout
        while sum(1 for l in lines if predicate(l)) < marker_count and time.time() < deadline:
            line = probe.stdout.readline()
            if not line:
                break
            lines.append(line.strip())

    # 1. A held key: repeats as key-downs, one key-up.
    xdo("keydown", "a")
    time.sleep(2)
    xdo("keyup", "a")
    read_until(1, lambda l: l.startswith("typed"))
    time.sleep(0.3)
    downs = lines.count("down 65")
    ups = lines.count("up 65")
    print(f"held a for 2 s: {downs} key-downs, {ups} key-ups")
    failures = []
    if downs < 2:
        failures.append("no auto-repeat arrived while the key was held")
    if ups != 1:
        failures.append(f"{ups} key-ups for one real release")

    # 2. Chords in random orders.
    table = cells(table_path)
    rng = random.Random(int(time.time()))
    chords = [["f", "d", "j", "l"], ["f", "k", "l"], ["d", "s", "j", "k"],
              ["f", "d", "s", "j", "k", "l"], ["f"], ["f", "d"]]
    for trial in range(24):
        keys = list(rng.choice(chords))
        pressed, released = keys[:], keys[:]
        rng.shuffle(pressed)
        rng.shuffle(released)
        pattern = "".join(sorted(DOTS[k] for k in keys))
        expected = table.get(pattern, b"").hex() or "-"
        lines.clear()
        xdo("keydown", *pressed)
        xdo("keyup", *released)
        read_until(len(keys), lambda l: l.startswith("typed"))
        typed = [l.split()[1] for l in lines if l.startswith("typed")]
        if len(typed) != len(keys) or typed[0] != expected or any(t != "-" for t in typed[1:]):
            failures.append(f"chord {pattern} pressed {pressed} released {released}: typed {typed}, "
                            f"expected {expected} then nothing")
    print(f"24 chords checked")
    for f in failures:
        print("FAIL:", f)
    sys.exit(1 if failures else 0)
finally:
    probe.kill()
