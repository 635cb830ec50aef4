#!/usr/bin/env bash
# Runs the fuzzers of the file readers: scripts/fuzz.sh [SECONDS] [FUZZER...]
# Each fuzzer (all by default) runs SECONDS (default 20), seeded with the shipped files. What they
# learn is kept in build-fuzz/corpus/FUZZER and used again by the next run; an input that breaks a
# reader is written to build-fuzz/findings/ and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
fuzzers=("$@")
if [ ${#fuzzers[@]} -eq 0 ]; then
  fuzzers=(fuzz_sound_bank fuzz_riff_wave fuzz_braille_table fuzz_key_names fuzz_settings fuzz_ram_image
    fuzz_replay_script fuzz_basic_program)
fi

# The shipped files come from the ordinary build.
[ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target tarvika_data default_sounds tarvika-soundbank tarvika-replay >/dev/null
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIKA_FUZZ=ON \
  -DTARVIKA_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${fuzzers[@]}"

app=build/app
seeds=build-fuzz/seeds
rm -rf "$seeds"
for f in fuzz_sound_bank fuzz_riff_wave fuzz_braille_table fuzz_key_names fuzz_settings fuzz_ram_image \
  fuzz_replay_script fuzz_basic_program; do
  mkdir -p "$seeds/$f"
done
cp "$app/sounds.dat" "$seeds/fuzz_sound_bank/"
build/tools/soundbank/tarvika-soundbank list "$app/sounds.dat" | tail -n +2 | while read -r name _; do
  build/tools/soundbank/tarvika-soundbank extract "$app/sounds.dat" "$name" "$seeds/fuzz_riff_wave/$name.wav"
done
cp "$app/czech.ebt" "$seeds/fuzz_braille_table/"
cp "$app"/*.eky "$seeds/fuzz_key_names/"
cp tests/fuzz/seeds/settings/* "$seeds/fuzz_settings/"
cp tests/fuzz/seeds/replay_script/* "$seeds/fuzz_replay_script/"
cp examples/*.bas tests/basic/programs/*.bas "$seeds/fuzz_basic_program/"
# A memory image holding a saved game, whole and cut after the saved game.
build/tools/replay/tarvika-replay --save "$seeds/fuzz_ram_image/ram.dat" \
  tests/fuzz/seeds/replay_script/saved_game.txt >/dev/null
head -c 296 "$seeds/fuzz_ram_image/ram.dat" >"$seeds/fuzz_ram_image/saved_game.dat"

mkdir -p build-fuzz/findings build-fuzz/logs
failed=()
for f in "${fuzzers[@]}"; do
  corpus=build-fuzz/corpus/$f
  mkdir -p "$corpus"
  log=build-fuzz/logs/$f.log
  if build-fuzz/tests/fuzz/"$f" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -artifact_prefix="build-fuzz/findings/$f-" "$corpus" "$seeds/$f" >"$log" 2>&1; then
    echo "$f: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log" | tail -n 1), corpus $(ls "$corpus" | wc -l) inputs"
  else
    echo "$f: FINDING"
    tail -n 60 "$log"
    failed+=("$f")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Findings of ${failed[*]} are in build-fuzz/findings/: make each a regression case in the ordinary tests."
  exit 1
fi
