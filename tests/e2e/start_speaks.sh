#!/usr/bin/env bash
# A whole run in a real X window: the caption, Ctrl+S speaks "hotovo" into the sound server,
# Program > Exit writes ram.dat and ends the program.
# Needs a running sound server with the null sink "ci_null" (scripts/session.sh starts one).
set -euo pipefail
app_dir=$1
work=$(mktemp -d /tmp/tarvika-e2e-XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

pactl info >/dev/null 2>&1 || { echo "no sound server: run through scripts/ctest.sh or scripts/test.sh"; exit 1; }
cp -r "$app_dir" "$work/app"
cd "$work/app"

export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1024x768x24" bash -s "$work" <<'INNER'
set -euo pipefail
work=$1
./tarvika 2>"$work/stderr.log" &
app=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name "Tarvika Basicu" | head -n 1)
title=$(xdotool getwindowname "$wid")
expected="tarvika - Překladač Tarvika Basicu"
[ "$title" = "$expected" ] || { echo "caption is '$title', expected '$expected'"; exit 1; }

parec -d ci_null.monitor --format=s16le --rate=22050 --channels=1 >"$work/speech.raw" &
recorder=$!
# Long enough for the idle audio output to pause: Start must wake it.
sleep 4
xdotool windowfocus --sync "$wid"
xdotool key --clearmodifiers ctrl+s
sleep 4
kill "$recorder"; wait "$recorder" 2>/dev/null || true

peak=$(sox -t raw -r 22050 -e signed -b 16 -c 1 "$work/speech.raw" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
echo "recorded $(stat -c %s "$work/speech.raw") bytes, peak amplitude $peak"
awk -v p="$peak" 'BEGIN { exit !(p > 0.05) }' || { echo "no speech reached the sound server"; cat "$work/stderr.log"; exit 1; }

# Program > Exit through the keyboard.
xdotool key --clearmodifiers alt+p
sleep 0.5
xdotool key e
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then echo "the program did not end on Exit"; kill "$app"; exit 1; fi
[ "$(stat -c %s ram.dat)" = 65536 ] || { echo "ram.dat was not written whole"; exit 1; }
echo "ok"
INNER
