#!/usr/bin/env bash
# The Debian package as a user meets it: built from the tree, checked by lintian, installed, run by
# a new ordinary user (first_user.py), then purged, which must leave none of its files behind.
# Installs and removes the package "tarvika" and a user on this machine: root or sudo is needed.
# Usage: installed_package.sh [PACKAGE.deb]   (without one, the package is built first)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
app_id=org.example.tarvika

if [ $# -gt 0 ]; then
  deb=$(realpath "$1")
else
  bash "$root/scripts/package.sh" "$root/build-deb"
  deb=$(ls "$root"/build-deb/tarvika_*.deb)
fi
echo "lintian $deb"
lintian --fail-on error "$deb"

# One install at a time on a machine that several runs share.
exec 9>/tmp/tarvika-installed-package.lock
flock 9

user=tarvika-test-$$
work=$(mktemp -d /tmp/tarvika-installed-XXXXXX)
cleanup() {
  $sudo userdel -r -f "$user" >/dev/null 2>&1 || true
  if dpkg-query -W tarvika >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq tarvika >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
files=$(dpkg -L tarvika)
appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml"
desktop-file-validate "/usr/share/applications/$app_id.desktop"

$sudo useradd -m -s /bin/bash "$user"
cp "$root/tests/package/first_user.py" "$root/tests/package/user_session.sh" "$root/tests/e2e/game_window.py" "$root/tests/e2e/desktop.py" "$work/"
chmod 755 "$work"
chmod 644 "$work"/*
$sudo runuser -u "$user" -- env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="/home/$user" USER="$user" \
  LOGNAME="$user" LANG=C.UTF-8 bash "$work/user_session.sh" "/usr/share/applications/$app_id.desktop"

DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq tarvika >/dev/null
left=()
while IFS= read -r path; do
  [ -e "$path" ] && [ ! -d "$path" ] && left+=("$path")
done <<<"$files"
[ -d /usr/share/tarvika ] && left+=(/usr/share/tarvika)
if [ ${#left[@]} -gt 0 ]; then
  echo "left behind after purge: ${left[*]}"
  exit 1
fi
echo "installed package: ok"
