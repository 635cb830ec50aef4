#!/usr/bin/env python3
"""Every NAME.bas of the folder, listed by `tarvika-replay --disassemble`, gives NAME.listing beside
it: the compiler's output for a small program, address by address. A program that cannot be built
is refused with its error. TARVIKA_UPDATE_TRANSCRIPTS=1 writes the listings instead."""
import os
import pathlib
import subprocess
import sys
import tempfile

replay, folder = sys.argv[1], pathlib.Path(sys.argv[2])
update = "TARVIKA_UPDATE_TRANSCRIPTS" in os.environ
failures = 0
for program in sorted(folder.glob("*.bas")):
    listing = program.with_suffix(".listing")
    run = subprocess.run([replay, "--disassemble", str(program)], capture_output=True, text=True)
    if run.returncode != 0:
        print(f"{program.name}: exit {run.returncode}: {run.stderr}")
        failures += 1
    elif update:
        listing.write_text(run.stdout)
    elif run.stdout != listing.read_text():
        print(f"{program.name}: the listing differs from {listing.name}:\n{run.stdout}")
        failures += 1

with tempfile.TemporaryDirectory() as temporary:
    faulty = pathlib.Path(temporary) / "faulty.bas"
    faulty.write_text('10 PRINT "A"\n20 X = 1 +\n')
    run = subprocess.run([replay, "--disassemble", str(faulty)], capture_output=True, text=True)
    if run.returncode != 1 or run.stdout or "in line 20" not in run.stderr:
        print(f"a faulty program: exit {run.returncode}, output {run.stdout!r}, error {run.stderr!r}")
        failures += 1
sys.exit(1 if failures else 0)
