#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"

model_ready
settings onboarded=true
start_app "$1"
wait_for_log 'command set_shortcuts ok' || fail "the engine page never registered the shortcuts"

xdotool mousemove 1500 300
# The keys stay down while the overlay opens, as when a person is slow to let go.
xdotool keydown ctrl+shift+g
sleep 1
xdotool keyup g keyup shift keyup ctrl
overlay=$(wait_for_window 'Vellumkite capture') || fail "the shortcut did not open the overlay"
geometry=$(xdotool getwindowgeometry "$overlay" | tr -s ' ' | tr '\n' ' ')
grep -q 'Position: 0,0' <<<"$geometry" || fail "the overlay is not at the display's origin: $geometry"
grep -q 'Geometry: 1600x900' <<<"$geometry" || fail "the overlay does not cover the display: $geometry"

wait_for_log 'command get_screenshot ok' || fail "the overlay never fetched the screenshot"
sleep 0.5
xdotool key Escape
for _ in $(seq 50); do [ -z "$(visible_windows 'Vellumkite capture')" ] && break; sleep 0.1; done
[ -z "$(visible_windows 'Vellumkite capture')" ] || fail "Escape did not close the overlay"
grep -q 'command close_overlay ok' "$APP_LOG" || fail "the overlay did not release the screenshot"

stop_app
echo "ok: the overlay covers the display, takes the keyboard, and Escape closes it"
