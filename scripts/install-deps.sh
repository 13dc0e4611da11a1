#!/usr/bin/env bash
# Installs what building and testing Vellumkite needs on Debian 12: the toolchain,
# the host's libraries, the test tools, and the UI's npm packages.
# Safe to run again: apt and npm skip what is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  git cmake g++ make pkg-config clang-format
  libgtk-3-dev libwebkit2gtk-4.1-dev
  libx11-dev libxrandr-dev libxext-dev libxtst-dev
  libtesseract-dev tesseract-ocr-eng
  libayatana-appindicator3-dev
  libsqlite3-dev libcurl4-openssl-dev libpng-dev libssl-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev
  xvfb xauth xdotool xclip imagemagick xcompmgr trayer openbox fonts-dejavu-core x11-utils x11-xserver-utils
  xserver-xorg-core xserver-xorg-video-dummy
  dbus-daemon  # the end-to-end checks give themselves a private session bus
  # The Wayland check's headless session: the compositor with XWayland, the screenshot portal
  # and what it needs, a screen grabber and the Wayland clipboard's reader.
  sway xwayland pipewire xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk
  grim wl-clipboard libglib2.0-bin util-linux python3-gi
  tesseract-ocr python3
  openssl
  dpkg-dev file desktop-file-utils appstream
  python3-numpy  # bench/model-latency.sh makes its random-weights model with it
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

node_major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)
npm_major=$(npm --version 2>/dev/null | cut -d. -f1 || echo 0)
if [ "${node_major:-0}" -lt 20 ] || [ "${npm_major:-0}" -lt 10 ]; then
  echo "Vellumkite needs Node.js 20 or later and npm 10 or later (found node ${node_major:-none}, npm ${npm_major:-none}); install them and run this again." >&2
  exit 1
fi

if [ -f ui/package-lock.json ]; then
  stamp=ui/node_modules/.install-stamp
  if [ ! -f "$stamp" ] || [ ui/package-lock.json -nt "$stamp" ]; then
    (cd ui && npm ci --no-audit --no-fund)
    touch "$stamp"
  fi
fi
