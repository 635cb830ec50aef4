#!/usr/bin/env bash
# Sets up and builds, then runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests

# A private session: runtime folder, home and a sound server with a null sink.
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

cleanup() {
  [ -f "$speechd_pid" ] && kill "$(cat "$speechd_pid")" 2>/dev/null || true
  [ -f "$XDG_RUNTIME_DIR/pulse/pid" ] && kill "$(cat "$XDG_RUNTIME_DIR/pulse/pid")" 2>/dev/null || true
  rm -rf "$T"
}
trap cleanup EXIT

export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j 2 --timeout 600

# Every test once more in the AddressSanitizer and UBSan build, leaks included; the whole-program
# runs are left out. Leaks inside the libraries named in the suppressions file are not ours; the
# slow unwinder traces an allocation through libraries built without frame pointers (glib), so a
# suppression can name the library's function that leaks.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVIKA_SANITIZE=ON -DTARVIKA_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j "$(nproc)"
# The pace of sounds at the sound server and the CPU of a sleep are measured in the ordinary build: a
# sanitized debug build runs too slowly to keep them.
ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:strict_string_checks=1:suppressions=$PWD/tests/sanitizers/asan.supp \
  LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/leaks.supp:print_suppressions=0" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j 2 --timeout 900 -LE whole_program -E '^(SinkTimingTest\..*|e2e_sleep_serves_bus)$'

# The file readers under the fuzzers, 20 seconds each (scripts/fuzz.sh runs them longer).
bash scripts/fuzz.sh 20

# The Debian package, built, installed, run by a new user and purged.
bash tests/package/installed_package.sh
