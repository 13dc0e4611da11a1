#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"

show_screen 'Moving windows' 'The panel follows the pointer.'

position() {  # position WINDOW: "X Y"
  xdotool getwindowgeometry "$1" | sed -n 's/.*Position: \([0-9-]*\),\([0-9-]*\).*/\1 \2/p'
}

# drag FROM_X FROM_Y BY_X BY_Y: presses the primary button, moves in steps, releases.
drag() {
  xdotool mousemove "$1" "$2" mousedown 1
  sleep 0.3
  xdotool mousemove $(($1 + $3 / 2)) $(($2 + $4 / 2))
  sleep 0.2
  xdotool mousemove $(($1 + $3)) $(($2 + $4))
  sleep 0.3
  xdotool mouseup 1
  sleep 0.5
}

model_ready
settings onboarded=true
start_app "$1"
wait_for_log 'command set_shortcuts ok' || fail "the engine page never registered the shortcuts"

capture_by_shortcut 700 260
panel=$(wait_for_window 'Vellumkite result' 60) || fail "no result panel opened"
sleep 1.5  # the page lays itself out

read -r x y <<<"$(position "$panel")"
[ -n "$x" ] || fail "the panel has no position"

# The title area is marked: the panel moves with the pointer.
drag $((x + 200)) $((y + 70)) -240 130
read -r x2 y2 <<<"$(position "$panel")"
dx=$((x2 - x)) dy=$((y2 - y))
[ "${dx#-}" -ge 236 ] && [ "${dx#-}" -le 244 ] && [ "$dy" -ge 126 ] && [ "$dy" -le 134 ] ||
  fail "dragging the title moved the panel from $x,$y to $x2,$y2 (expected -240,+130)"
grep -q 'command shell:start_dragging ok' "$APP_LOG" || fail "the move did not go through the host"

# The text of the capture is not a drag area: the panel stays where it is.
drag $((x2 + 200)) $((y2 + 300)) 150 60
read -r x3 y3 <<<"$(position "$panel")"
[ "$x3 $y3" = "$x2 $y2" ] || fail "a drag on the panel's text moved it to $x3,$y3"

# The close button lies inside the marked header; a press on it closes the panel.
xdotool mousemove $((x2 + 420 - 26)) $((y2 + 26)) click 1
for _ in $(seq 50); do [ -z "$(visible_windows 'Vellumkite result')" ] && break; sleep 0.1; done
[ -z "$(visible_windows 'Vellumkite result')" ] || fail "the close button in the title bar did not close the panel"

stop_app
echo "ok: the panel moves by its marked title, not by its text, and its buttons still work"
