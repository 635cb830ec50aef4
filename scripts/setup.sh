#!/usr/bin/env bash
# Installs what is missing (Debian packages), configures and builds. Used by run.sh and test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build pkg-config qt6-base-dev libxkbcommon-dev libxcb-xkb-dev
  libopenal-dev libpulse-dev libespeak-ng-dev espeak-ng-data libspeechd-dev speech-dispatcher speech-dispatcher-espeak-ng
  googletest libgtest-dev libgmock-dev)
if [ "${1:-}" = "--tests" ]; then
  packages+=(xvfb xauth xdotool x11-xserver-utils x11-utils x11-xkb-utils xkb-data openbox pulseaudio pulseaudio-utils
    at-spi2-core dbus python3-pyatspi orca sox pipewire pipewire-pulse wireplumber python3-pcbasic
    clang libclang-rt-14-dev hunspell hunspell-cs hunspell-sk
    dpkg-dev debhelper lintian appstream desktop-file-utils)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ "${1:-}" = "--tests" ]; then
  cmake --build build -j "$(nproc)"
else
  # The program and its data files only; the tests and benchmarks are built by the test command.
  cmake --build build -j "$(nproc)" --target tarvika
fi
