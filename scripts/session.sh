# Sourced by the test scripts: a private session for the tests, its runtime folder, home, a sound
# server with a null sink and the session's speech service; all of it ends when the shell exits.
T=$(mktemp -d)
export XDG_RUNTIME_DIR=$T/run HOME=$T/home
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" "$T/log"
chmod 700 "$XDG_RUNTIME_DIR"
pulseaudio -D -n --exit-idle-time=-1 --system=false --load="module-null-sink sink_name=ci_null" \
  --load=module-native-protocol-unix --log-target="file:$T/log/pulse.log"
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink ci_null >/dev/null 2>&1 || true
# The session's speech service, as a desktop autospawns it for its user (the program never starts
# it as root), speaking into the null sink.
speech-dispatcher -d -t 0 -L "$T/log" || true
speechd_pid="$XDG_RUNTIME_DIR/speech-dispatcher/pid/speech-dispatcher.pid"
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ] && break; sleep 0.1; done

end_session() {
  [ -f "$speechd_pid" ] && kill "$(cat "$speechd_pid")" 2>/dev/null || true
  [ -f "$XDG_RUNTIME_DIR/pulse/pid" ] && kill "$(cat "$XDG_RUNTIME_DIR/pulse/pid")" 2>/dev/null || true
  rm -rf "$T"
}
trap end_session EXIT
export QT_QPA_PLATFORM=offscreen
