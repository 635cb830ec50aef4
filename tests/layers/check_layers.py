#!/usr/bin/env python3
"""Fails when a source folder includes a folder above it in the layer order."""
import pathlib
import re
import sys

# Lowest first: a folder may include itself and the folders before it.
LAYERS = ["text", "common", "host", "messages", "settings", "audio", "speech", "sound",
          "runtime", "input", "review", "program", "basic", "app"]

src = pathlib.Path(sys.argv[1])
include = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/')
faults = []
for path in sorted(src.rglob("*")):
    if path.suffix not in (".h", ".cpp"):
        continue
    folder = path.relative_to(src).parts[0]
    if folder not in LAYERS:
        faults.append(f"{path}: folder '{folder}' has no place in the layer order")
        continue
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        match = include.match(line)
        if match and match.group(1) in LAYERS and LAYERS.index(match.group(1)) > LAYERS.index(folder):
            faults.append(f"{path}:{number}: {folder} includes {match.group(1)}, a layer above it")
print("\n".join(faults) if faults else "every include points down the layers")
sys.exit(1 if faults else 0)
