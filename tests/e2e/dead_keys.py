#!/usr/bin/env python3
"""Letters typed with dead keys on the Czech and Slovak layouts, as real X key events.

The layout is loaded into the X server; Qt then delivers each composed letter as an input-method
commit. In the main window the program must fetch it like any typed key; in the data entry dialog
it must be echoed and typed, and with the braille keyboard on it must type nothing. A letter that
Windows-1250 cannot hold (ˇ then a) types its base letter.
Usage: dead_keys.py KEY_PROBE BRAILLE_TABLE
"""
import subprocess
import sys

from probe_session import Probe
from desktop import no_auto_repeat, xdo

# (xdotool key names, the letter's Windows-1250 byte in hex), per layout.
LETTERS = {
    "cz": [(["dead_caron", "d"], "ef"), (["dead_caron", "t"], "9d"), (["dead_caron", "n"], "f2"),
           (["dead_acute", "o"], "f3"), (["dead_acute", "u"], "fa"), (["dead_caron", "D"], "cf"),
           (["dead_acute", "E"], "c9"), (["dead_caron", "a"], "61")],  # ǎ: its base letter
    "sk": [(["dead_acute", "l"], "e5"), (["dead_acute", "r"], "e0"), (["dead_caron", "l"], "be"),
           (["dead_caron", "d"], "ef"), (["dead_caron", "T"], "8d"), (["ocircumflex"], "f4"),
           (["adiaeresis"], "e4")],
}


def use_layout(probe, layout):
    """Loads the layout while the probe is connected (the X server resets its keymap when its last
    client leaves) and waits until the probe types with it: "y" lies where "z" does on US keys."""
    subprocess.run(["setxkbmap", "-layout", layout], check=True, timeout=30)
    query = subprocess.run(["setxkbmap", "-query"], capture_output=True, text=True, check=True).stdout
    assert f"layout:     {layout}" in query, query
    for attempt in range(20):
        start = probe.mark()
        xdo("key", "y")
        if probe.wait_for(lambda l: l.startswith("key "), since=start) == ["key 79"]:
            return
    raise AssertionError(f"the probe never typed with the {layout} layout")


def main():
    failures = []
    for layout, letters in LETTERS.items():
        probe = Probe(sys.argv[1], sys.argv[2])
        try:
            use_layout(probe, layout)
            no_auto_repeat()
            # The main window: the program fetches each letter.
            for keys, byte in letters:
                start = probe.mark()
                xdo("key", *keys)
                try:
                    found = probe.wait_for(lambda l: l.startswith("key "), since=start, timeout=5)
                except AssertionError:
                    found = []
                if found != ["key " + byte]:
                    failures.append(f"{layout} main window, {' '.join(keys)}: fetched {found}, not {byte}; "
                                    f"reports {probe.since(start)}")

            # The data entry dialog: each letter is echoed and typed.
            probe.open_dialog()
            start = probe.mark()
            for keys, _ in letters:
                xdo("key", *keys)
            probe.wait_for(lambda l: l.startswith("echo "), since=start, count=len(letters))
            xdo("key", "Return")
            line = probe.wait_for(lambda l: l.startswith("line ") or l == "cancelled", since=start)[0]
            echoes = [l.split()[1] for l in probe.since(start, "echo ")]
            typed = "".join(byte for _, byte in letters)
            if echoes[:len(letters)] != [byte for _, byte in letters] or line != "line " + typed:
                failures.append(f"{layout} dialog: echoes {echoes}, {line}; expected each letter and line {typed}")

            # With the braille keyboard on, letters of keys other than the six braille keys type
            # nothing and are not echoed.
            probe.focus()
            probe.command("braille on")
            probe.open_dialog()
            start = probe.mark()
            for keys, _ in [(keys, byte) for keys, byte in letters if keys[-1].lower()[0] not in "fdsjkl"][:3]:
                xdo("key", *keys)
            xdo("key", "Return")
            line = probe.wait_for(lambda l: l.startswith("line ") or l == "cancelled", since=start)[0]
            echoes = probe.since(start, "echo ")
            if line != "line -" or echoes:
                failures.append(f"{layout} dialog in braille mode: {line}, echoes {echoes}; expected nothing")
            probe.focus()
            probe.command("braille off")
        finally:
            probe.stop()
        print(f"{layout}: {len(letters)} letters in the main window and the data entry dialog")
    for f in failures:
        print("FAIL:", f)
    sys.exit(1 if failures else 0)


main()
