#!/usr/bin/env bash
# Sets up and builds, then starts the program from its installation folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cd build/app
exec ./tarvika
