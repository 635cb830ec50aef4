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

# The readers of outside files once more under AddressSanitizer and UBSan.
asan_tests=(sound_bank_test settings_test ini_text_test atomic_file_test ram_image_test basic_functions_test cp1250_test
  basic_language_test)
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVIKA_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$(nproc)" --target "${asan_tests[@]}"
for t in "${asan_tests[@]}"; do
  exe=$(find build-asan/tests -type f -name "$t" | head -n 1)
  echo "AddressSanitizer: $t"
  "$exe" --gtest_brief=1
done

export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j 2 --timeout 600
