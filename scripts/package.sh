#!/usr/bin/env bash
# Builds the Debian package from the tree, in a copy of it: scripts/package.sh [OUT_FOLDER]
# (default build-deb). The package, its .buildinfo and .changes land in OUT_FOLDER.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-deb}")
work=$(mktemp -d /tmp/tarvika-package-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The sources without build folders, so the package is built as from a fresh clone.
mkdir -p "$work/tarvika" "$out"
tar --exclude-vcs --exclude='./build*' --exclude='./obj-*' --exclude='./debian/tarvika' \
  --exclude='./debian/.debhelper' -cf - . | tar -xf - -C "$work/tarvika"
(cd "$work/tarvika" && dpkg-buildpackage -b -us -uc -J"$(nproc)")
rm -f "$out"/tarvika_*
mv "$work"/tarvika_* "$out"/
ls "$out"/tarvika_*.deb
