#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"

# Text right where the collect window opens: near the top right of the display, or at the
# top left without a primary display.
convert -size 1280x800 xc:white -font DejaVu-Sans -fill black \
  -pointsize 36 -annotate +930+200 'Hidden notes' -pointsize 24 -annotate +930+250 'Under the window.' \
  -pointsize 36 -annotate +130+230 'Hidden notes' -pointsize 24 -annotate +130+280 'Under the window.' \
  "$APP_WORK/screen.png"
display -geometry +0+0 "$APP_WORK/screen.png" &
VIEWER_PID=$!
for _ in $(seq 50); do xdotool search --onlyvisible --name ImageMagick >/dev/null 2>&1 && break; sleep 0.2; done

position() {  # position WINDOW: "X Y"
  xdotool getwindowgeometry "$1" | sed -n 's/.*Position: \([0-9-]*\),\([0-9-]*\).*/\1 \2/p'
}

model_ready
settings onboarded=true defaultFormat=plain
start_app "$1"
wait_for_log 'command set_shortcuts ok' || fail "the engine page never registered the shortcuts"

# The collect shortcut opens the collect window over the text, and at once the overlay.
xdotool mousemove 300 300
xdotool key ctrl+shift+alt+g
wait_for_log 'command get_screenshot ok' 30 || fail "the collect session's overlay never fetched its picture"
sleep 1
[ -z "$(visible_windows 'Vellumkite Collect')" ] || fail "the collect window stayed on the screen over the overlay"
hidden=$(xdotool search --name '^Vellumkite Collect$' | head -1)
[ -n "$hidden" ] || fail "the collect window was closed instead of hidden"
read -r x y <<<"$(position "$hidden")"
# Over the text, which lies under the window's header and first rows.
xdotool mousemove $((x + 10)) $((y + 100)) mousedown 1 mousemove $((x + 200)) $((y + 150)) \
  mousemove $((x + 350)) $((y + 240)) mouseup 1

session_text() {
  sql "select tree_json from captures where kind = 'session'" | python3 -c '
import json, sys
for row in sys.stdin:
    for part in json.loads(row):
        for block in part["blocks"]:
            print(" ".join(line["text"] for line in block["lines"]))
'
}
for _ in $(seq 100); do [ -n "$(session_text)" ] && break; sleep 0.2; done
text=$(session_text)
grep -q 'Hidden notes' <<<"$text" || fail "the area did not read the text under the collect window: $(printf %q "$text")"
if grep -qiE 'collect|add area|copy all' <<<"$text"; then fail "the collect window was in the picture: $(printf %q "$text")"; fi

collect=$(wait_for_window 'Vellumkite Collect') || fail "the collect window did not come back after the capture"
sleep 1
[ "$(position "$collect")" = "$x $y" ] || fail "the collect window came back at $(position "$collect"), not at $x $y"

# Its header moves it: a press on the header's empty middle, then a drag towards the
# middle of the display.
read -r x y <<<"$(position "$collect")"
[ "$x" -lt 640 ] && by=300 || by=-300
xdotool mousemove $((x + 170)) $((y + 22)) mousedown 1
sleep 0.3
xdotool mousemove $((x + 170 + by / 2)) $((y + 82))
sleep 0.2
xdotool mousemove $((x + 170 + by)) $((y + 142))
sleep 0.3
xdotool mouseup 1
sleep 0.5
read -r x2 y2 <<<"$(position "$collect")"
dx=$((x2 - x - by)) dy=$((y2 - y - 120))
[ "${dx#-}" -le 4 ] && [ "${dy#-}" -le 4 ] ||
  fail "dragging the header moved the collect window from $x,$y to $x2,$y2 (expected $by,+120)"
grep -q 'command shell:start_dragging ok' "$APP_LOG" || fail "the move did not go through the host"

stop_app
echo "ok: the collect window stays out of the picture, comes back, and moves by its header"
