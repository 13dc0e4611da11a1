#!/usr/bin/env bash
# Two displays side by side on a virtual Xorg server (Xvfb cannot make extra monitors):
# a capture freezes the display under the pointer, and the overlay covers exactly that
# display at its non-zero origin, at scale 1 and again at scale 2 (GDK_SCALE=2), where the
# window system still counts in physical pixels. Skipped (77) where Xorg cannot be started.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
command -v Xorg >/dev/null || { echo "skipped: Xorg is not installed"; exit 77; }
[ "$(id -u)" -eq 0 ] || { echo "skipped: the dummy Xorg server needs root"; exit 77; }

work=$(mktemp -d)
number=90
while [ -e "/tmp/.X${number}-lock" ] || [ -e "/tmp/.X11-unix/X${number}" ]; do number=$((number + 1)); done
Xorg ":$number" -noreset -nolisten tcp -config "$here/xorg/dummy-2560x800.conf" \
  -logfile "$work/xorg.log" >"$work/xorg.out" 2>&1 &
xorg=$!
trap 'kill $xorg 2>/dev/null; wait $xorg 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY=":$number"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "skipped: the dummy Xorg server did not start"; exit 77; }

xrandr --setmonitor left 1280/340x800/210+0+0 "$(xrandr --listmonitors | awk 'NR==2 {print $NF}')" >/dev/null
xrandr --setmonitor right 1280/340x800/210+1280+0 none >/dev/null
"$here/lib/displays-inside-display.sh" "$1"
GDK_SCALE=2 "$here/lib/displays-inside-display.sh" "$1"
