#!/usr/bin/env bash
# Runs ctest on the built tree inside a private test session, with any ctest arguments:
#   scripts/ctest.sh -R 'SettingsTest|e2e_no_audio' --output-on-failure
# Build first (scripts/setup.sh --tests, or cmake --build build).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/session.sh
ctest --test-dir "${BUILD_DIR:-build}" "$@"
