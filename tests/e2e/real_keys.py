#!/usr/bin/env python3
"""Real X key events into the main window's key path, the keys fetched as the program fetches them.

1. A key held for two seconds auto-repeats as key-downs, and only its real release reaches the
   key-up handler: no synthetic release.
2. Braille chords pressed in random orders and released all within the same millisecond (one XTest
   burst), many times: the program gets each chord's cell, once.
3. Delete is a key without a character: it puts nothing in keybuffer and leaves a pending capital
   sign in force.
4. "?" typed as Shift down, "/" down, then either key up first: the program gets "?", and the
   data entry dialog types it.
Usage: real_keys.py KEY_PROBE BRAILLE_TABLE
"""
import random
import subprocess
import sys
import time

from probe_session import Probe, cells
from desktop import no_auto_repeat, xdo

DOTS = {"f": "1", "d": "2", "s": "3", "j": "4", "k": "5", "l": "6"}


def main():
    probe = Probe(sys.argv[1], sys.argv[2])
    failures = []
    try:
        subprocess.run(["xset", "r", "on"], check=False)
        subprocess.run(["xset", "r", "rate", "250", "30"], check=False)

        # 1. A held key: repeats as key-downs, one key-up.
        start = probe.mark()
        xdo("keydown", "a")
        time.sleep(2)
        xdo("keyup", "a")
        probe.wait_for(lambda l: l == "key 61", since=start)
        downs, ups = len(probe.since(start, "down 65 ")), len(probe.since(start, "up 65"))
        print(f"held a for 2 s: {downs} key-downs, {ups} key-ups")
        if downs < 2:
            failures.append("no auto-repeat arrived while the key was held")
        if ups != 1:
            failures.append(f"{ups} key-ups for one real release")
        # From here on a slow machine must not turn a key held a little long into repeats.
        no_auto_repeat()

        # 2. Chords released together, in random orders.
        probe.command("braille on")
        table = cells(sys.argv[2])
        seed = int(time.time())
        rng = random.Random(seed)
        chords = [["f", "d", "j", "l"], ["f", "k", "l"], ["d", "s", "j", "k"], ["f", "d", "s", "j", "k"],
                  ["f", "s"], ["d", "s", "j"], ["d", "k"], ["f", "d"], ["s"], ["f", "d", "k", "l"],
                  ["d", "j", "k", "l"], ["f", "d", "s", "k", "l"]]
        trials = 40
        start = probe.mark()
        expected = []
        for trial in range(trials):
            keys = list(rng.choice(chords))
            pattern = "".join(sorted(DOTS[k] for k in keys))
            pressed, released = keys[:], keys[:]
            rng.shuffle(pressed)
            rng.shuffle(released)
            expected.append(table[pattern])
            xdo("keydown", "--delay", "0", *pressed)
            xdo("keyup", "--delay", "0", *released)
            try:
                probe.wait_for(lambda l: l.startswith("key "), since=start, count=len(expected), timeout=5)
            except AssertionError:
                failures.append(f"chord {pattern} pressed {pressed}, released at once {released}: nothing fetched")
                start = probe.mark()
                expected.clear()
        time.sleep(0.3)
        fetched = [l.split()[1] for l in probe.since(start, "key ")]
        if fetched != expected:
            failures.append(f"chords released together (seed {seed}): fetched {fetched}, expected {expected}")
        print(f"{trials} chords released within one millisecond, seed {seed}")

        # 3. Delete between the capital sign and a letter.
        start = probe.mark()
        xdo("key", "l")
        xdo("key", "Delete")
        xdo("key", "f")
        probe.wait_for(lambda l: l.startswith("key "), since=start)
        time.sleep(0.3)
        fetched = [l.split()[1] for l in probe.since(start, "key ")]
        if fetched != ["41"]:
            failures.append(f"capital sign, Delete, dot 1 in braille mode fetched {fetched}, not the capital A")
        probe.command("braille off")
        start = probe.mark()
        xdo("key", "Delete")
        xdo("key", "x")
        probe.wait_for(lambda l: l.startswith("key "), since=start)
        time.sleep(0.3)
        fetched = [l.split()[1] for l in probe.since(start, "key ")]
        if fetched != ["78"]:
            failures.append(f"Delete then x fetched {fetched}: Delete must bring no character")

        # 4. "?" whichever of Shift and "/" comes up first.
        for first, second in (("shift", "slash"), ("slash", "shift")):
            start = probe.mark()
            xdo("keydown", "shift", "slash")
            xdo("keyup", first)
            xdo("keyup", second)
            try:
                found = probe.wait_for(lambda l: l.startswith("key "), since=start, timeout=5)
            except AssertionError:
                found = []
            if found != ["key 3f"]:
                failures.append(f'Shift and "/" pressed, {first} up first: fetched {found}, not "?"')
        probe.open_dialog()
        start = probe.mark()
        for first, second in (("shift", "slash"), ("slash", "shift")):
            xdo("keydown", "shift", "slash")
            xdo("keyup", first)
            xdo("keyup", second)
        xdo("key", "Return")
        line = probe.wait_for(lambda l: l.startswith("line ") or l == "cancelled", since=start)[0]
        if line != "line 3f3f":
            failures.append(f'"?" typed twice in the data entry dialog, either key up first: {line}')
    finally:
        probe.stop()
    for f in failures:
        print("FAIL:", f)
    sys.exit(1 if failures else 0)


main()
