#!/usr/bin/env bash
# As the test's own user: a private runtime folder and sound server with the null sink ci_null,
# then first_user.py in a D-Bus session and an X server. No speech service is started here: the
# program's system voice starts the user's own, as on a desktop.
# Usage: user_session.sh DESKTOP_ENTRY
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
XDG_RUNTIME_DIR=$(mktemp -d /tmp/tarvika-user-XXXXXX)
export XDG_RUNTIME_DIR

cleanup() {
  for pid_file in "$XDG_RUNTIME_DIR/speech-dispatcher/pid/speech-dispatcher.pid" "$XDG_RUNTIME_DIR/pulse/pid"; do
    [ -f "$pid_file" ] && kill "$(cat "$pid_file")" 2>/dev/null || true
  done
  rm -rf "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT

pulseaudio -D -n --exit-idle-time=-1 --system=false --load="module-null-sink sink_name=ci_null" \
  --load=module-native-protocol-unix --log-target="file:$XDG_RUNTIME_DIR/pulse.log"
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink ci_null

dbus-run-session -- xvfb-run -a -s "-screen 0 1024x768x24" /usr/bin/python3 "$here/first_user.py" "$1"
