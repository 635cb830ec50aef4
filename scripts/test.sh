#!/usr/bin/env bash
# Sets up and builds, then runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests

source scripts/session.sh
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
