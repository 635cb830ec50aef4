#!/usr/bin/env bash
# Runs the sound server output's tests on PipeWire's PulseAudio server: a PipeWire of the test's
# own, its session manager and its PulseAudio server in a fresh runtime folder, with a null sink.
# Exits 77 (skipped) where PipeWire is not installed.
set -euo pipefail
test_exe=$1
for tool in pipewire wireplumber pipewire-pulse pactl dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done

T=$(mktemp -d)
export XDG_RUNTIME_DIR=$T/run HOME=$T/home XDG_CONFIG_HOME=$T/config XDG_STATE_HOME=$T/state
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset PULSE_SERVER DBUS_SESSION_BUS_ADDRESS
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$T"
}
trap cleanup EXIT

# The session manager needs a session bus.
dbus-daemon --session --nofork --print-address=3 --address="unix:path=$XDG_RUNTIME_DIR/bus" \
  3>"$T/bus-address" >"$T/dbus.log" 2>&1 & pids+=($!)
for _ in $(seq 100); do [ -s "$T/bus-address" ] && break; sleep 0.1; done
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$T/bus-address")
export DBUS_SESSION_BUS_ADDRESS
pipewire >"$T/pipewire.log" 2>&1 & pids+=($!)
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break; sleep 0.1; done
wireplumber >"$T/wireplumber.log" 2>&1 & pids+=($!)
pipewire-pulse >"$T/pipewire-pulse.log" 2>&1 & pids+=($!)
for _ in $(seq 100); do pactl info 2>/dev/null | grep -q PipeWire && break; sleep 0.1; done
pactl info | grep -q PipeWire || { echo "PipeWire's PulseAudio server does not answer"; cat "$T"/*.log; exit 1; }
pactl load-module module-null-sink sink_name=pw_null >/dev/null
for _ in $(seq 100); do pactl list short sinks | grep -q pw_null && break; sleep 0.1; done
for _ in $(seq 100); do pactl set-default-sink pw_null 2>/dev/null && break; sleep 0.1; done
pactl set-default-sink pw_null || { echo "the session manager does not answer"; cat "$T"/*.log; exit 1; }
pactl info | grep -E "Server Name|Default Sink"
"$test_exe" --gtest_filter='PulseOutputTest.*'
