#!/usr/bin/env python3
"""The data entry dialog's buttons and close request as real X events, under a window manager.

With openbox managing the windows, Alt+F4 never reaches the dialog as a key: openbox turns it into a
close request (WM_DELETE_WINDOW), which must end the program as Alt+F4 does. Enter and Space press
the focused button (the exit button ends the program, OK takes the line); F8 takes the line.
Usage: window_manager.py KEY_PROBE BRAILLE_TABLE
"""
import subprocess
import sys

from probe_session import Probe
from desktop import no_auto_repeat, start_openbox, xdo


def ends(probe, keys, what):
    """Sends `keys` to the focused dialog; the probe must report "end" and exit."""
    start = probe.mark()
    for key in keys:
        xdo("key", key)
    try:
        probe.wait_for(lambda l: l == "end", since=start, timeout=10)
        probe.process.wait(timeout=10)
        return []
    except (AssertionError, subprocess.TimeoutExpired):
        return [f"{what}: the program did not end; reports {probe.since(start)}"]


def line_after(probe, keys):
    start = probe.mark()
    for key in keys:
        xdo("key", key)
    return probe.wait_for(lambda l: l.startswith("line ") or l == "cancelled", since=start)[0]


def main():
    wm = start_openbox()
    no_auto_repeat()
    failures = []
    try:
        probe = Probe(sys.argv[1], sys.argv[2])
        try:
            probe.open_dialog()
            xdo("type", "--delay", "50", "ab")
            found = line_after(probe, ["F8"])
            if found != "line 6162":
                failures.append(f"F8 after typing ab: {found}, not the line ab")
            probe.focus()
            probe.open_dialog()
            xdo("type", "--delay", "50", "cd")
            found = line_after(probe, ["Tab", "space"])
            if found != "line 6364":
                failures.append(f"Space on the focused OK button: {found}, not the line cd")
            probe.focus()
            probe.open_dialog()
            failures += ends(probe, ["Tab", "Tab", "Return"], "Enter on the focused exit button")
        finally:
            probe.stop()

        probe = Probe(sys.argv[1], sys.argv[2])
        try:
            probe.open_dialog()
            xdo("type", "--delay", "50", "x")
            failures += ends(probe, ["alt+F4"], "Alt+F4 under openbox (a close request)")
        finally:
            probe.stop()
    finally:
        wm.terminate()
        wm.wait()
    for f in failures:
        print("FAIL:", f)
    print("F8, Enter and Space on buttons, and the window manager's close checked under openbox")
    sys.exit(1 if failures else 0)


main()
