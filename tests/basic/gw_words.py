#!/usr/bin/env python3
"""Runs each program named on the command line through the replay tool and through Debian's GW-BASIC
emulator (pcbasic) with the typed lines of its script, and fails when the printed words differ.
Spacing, the question marks of INPUT, the emulator's echo of typed lines and the layout of numbers
(decimal comma, a leading zero) are set aside: the run-time prints numbers by its own rule."""
import json
import pathlib
import re
import shutil
import subprocess
import sys

replay, programs = sys.argv[1], sys.argv[2:]
if not shutil.which("pcbasic"):
    print("pcbasic (python3-pcbasic) is not installed: nothing compared")
    sys.exit(0)

NUMBER = re.compile(r"^-?[0-9]*[,.]?[0-9]+(E-?[0-9]+)?$")


def ours(program, script):
    out = subprocess.run([replay, "--program", program, script], capture_output=True, text=True, check=True)
    text = ""
    for line in out.stdout.splitlines():
        event = json.loads(line)
        if event["ev"] == "print":
            piece = event["text"]
            if NUMBER.match(piece):
                piece = piece.replace(",", ".")
            text += piece + ("\n" if event["mode"] == 0 else " ")
    return text


def emulator(program, typed):
    feed = "".join(line + "\r\n" for line in typed)
    out = subprocess.run(["pcbasic", program, "-n"], input=feed.encode(), capture_output=True, timeout=60)
    text = out.stdout.decode("utf-8", "replace").replace("\r", "").replace("\x7f", "").replace("\ufffd", "")
    text = re.sub(r"\nOk\s*$", "\n", text)
    # The emulator writes each typed line after its prompt; the run-time does not.
    at = 0
    for line in typed:
        found = text.find(line, at)
        if found >= 0:
            text = text[:found] + text[found + len(line):]
            at = found
    return text


def words(text):
    text = re.sub(r"(?<![0-9])0\.([0-9])", r".\1", text)
    text = text.replace("E+", "E").replace("?", "")
    return re.sub(r"\s+", "", text)


failed = 0
for program in programs:
    script = pathlib.Path(program).with_suffix(".script")
    typed = [l[6:] if l.startswith("input ") else "" for l in script.read_text().splitlines()
             if l.startswith("input")]
    a, b = words(ours(program, str(script))), words(emulator(program, typed))
    if a != b:
        failed += 1
        print(f"{program}: the printed words differ\n  ours:     {a}\n  emulator: {b}")
    else:
        print(f"{program}: same words as the emulator")
sys.exit(1 if failed else 0)
