#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"
[ "$(xrandr --listmonitors | head -1)" = "Monitors: 2" ] || fail "the X server does not show two displays"

model_ready
settings onboarded=true
start_app "$1"
wait_for_log 'command set_shortcuts ok' || fail "the engine page never registered the shortcuts"

shots=0
for pointer in "1500 300:1280,0" "200 300:0,0"; do
  xdotool mousemove ${pointer%%:*}
  xdotool key ctrl+shift+g
  overlay=$(wait_for_window 'Vellumkite capture') || fail "the shortcut did not open the overlay"
  geometry=$(xdotool getwindowgeometry "$overlay" | tr -s ' ' | tr '\n' ' ')
  grep -q "Position: ${pointer##*:}" <<<"$geometry" || fail "pointer at ${pointer%%:*}: overlay at $geometry"
  grep -q 'Geometry: 1280x800' <<<"$geometry" || fail "the overlay does not cover one display: $geometry"
  shots=$((shots + 1))
  for _ in $(seq 100); do [ "$(grep -c 'command get_screenshot ok' "$APP_LOG")" -ge $shots ] && break; sleep 0.1; done
  sleep 0.5
  xdotool key Escape
  for _ in $(seq 50); do [ -z "$(visible_windows 'Vellumkite capture')" ] && break; sleep 0.1; done
  [ -z "$(visible_windows 'Vellumkite capture')" ] || fail "Escape did not close the overlay"
done
stop_app
echo "ok: the overlay covers the display under the pointer, at either origin, at scale ${GDK_SCALE:-1}"
