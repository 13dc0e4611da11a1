#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"

# Three areas of text down the middle of the screen, each a heading and one line, clear of
# the collect window whether it opens at the top right or, without a primary display, at
# the top left.
convert -size 1280x800 xc:white -font DejaVu-Sans -fill black \
  -pointsize 36 -annotate +480+140 'Alpha notes' -pointsize 24 -annotate +480+190 'The first area talks about apples.' \
  -pointsize 36 -annotate +480+360 'Bravo notes' -pointsize 24 -annotate +480+410 'The second area talks about bread.' \
  -pointsize 36 -annotate +480+580 'Charlie notes' -pointsize 24 -annotate +480+630 'The third area talks about cheese.' \
  "$APP_WORK/screen.png"
display -geometry +0+0 "$APP_WORK/screen.png" &
VIEWER_PID=$!
for _ in $(seq 50); do xdotool search --onlyvisible --name ImageMagick >/dev/null 2>&1 && break; sleep 0.2; done

model_ready
settings onboarded=true defaultFormat=plain
start_tray
start_app "$1"
wait_for_log 'command set_shortcuts ok' || fail "the engine page never registered the shortcuts"

# session_titles: the headings of the stored session's parts, in order, joined by "|".
session_titles() {
  sql "select tree_json from captures where kind = 'session'" | python3 -c '
import json, sys
for row in sys.stdin:
    parts = json.loads(row)
    print("|".join(p["blocks"][0]["lines"][0]["text"] for p in parts))
'
}

# wait_for_titles EXPECTED: waits until the stored session holds exactly these parts.
wait_for_titles() {
  for _ in $(seq 100); do [ "$(session_titles)" = "$1" ] && return 0; sleep 0.2; done
  fail "the session holds \"$(session_titles)\", expected \"$1\""
}

# drag_area N TOP BOTTOM: the Nth overlay of the session is up; drag over one area.
drag_area() {
  wait_for_log_count 'command get_screenshot ok' "$1" 30 || fail "overlay $1 never fetched its screenshot"
  sleep 1
  xdotool mousemove 470 "$2" mousedown 1 mousemove 600 "$(( ($2 + $3) / 2 ))" mousemove 890 "$3" mouseup 1
}

# The collect shortcut opens the collect window and, at once, the overlay in collect mode.
xdotool mousemove 300 300
xdotool key ctrl+shift+alt+g
collect=$(wait_for_window 'Vellumkite Collect') || fail "the collect shortcut did not open the collect window"
wait_for_window 'Vellumkite capture' >/dev/null || fail "the collect window did not start a capture"
drag_area 1 100 205
wait_for_titles "Alpha notes"

# Pressed again while the window is open, the shortcut starts the next capture.
xdotool key ctrl+shift+alt+g
drag_area 2 320 425
wait_for_titles "Alpha notes|Bravo notes"
xdotool key ctrl+shift+alt+g
drag_area 3 540 645
wait_for_titles "Alpha notes|Bravo notes|Charlie notes"
[ "$(sql 'select count(*) from captures')" = 1 ] || fail "the areas were not kept as one entry"
id=$(sql "select id from captures")
created=$(sql "select created_at from captures")
wait_for_window_text "$collect" "3 ?areas" 20 || fail "the collect window does not count three areas"

# click_button_of_area PATTERN OFFSET: clicks the area whose text matches, OFFSET pixels in
# from the window's right edge, on the line the recogniser found the text on.
click_button_of_area() {
  local spot
  timeout 10 import -window "$collect" "$APP_WORK/window.png"
  spot=$("$APP_EXE" ocr "$APP_WORK/window.png" | python3 -c '
import json, re, sys
found = json.load(sys.stdin)
for line in found["lines"]:
    if re.search(sys.argv[1], line["text"], re.I):
        box = line["box"]
        print(found["width"] - int(sys.argv[2]), int((box["y"] + box["h"] / 2) * found["height"]))
        break
' "$1" "$2")
  [ -n "$spot" ] || fail "no area reads $1"
  # shellcheck disable=SC2086
  xdotool mousemove --window "$collect" $spot click 1
}

# Move area 2 up (its "up" button), then remove the area now first: the same entry each time.
click_button_of_area "Bravo notes" 87
wait_for_titles "Bravo notes|Alpha notes|Charlie notes"
click_button_of_area "Bravo notes" 39
wait_for_titles "Alpha notes|Charlie notes"
[ "$(sql "select id || ' ' || created_at from captures")" = "$id $created" ] || fail "moving and removing did not rewrite the same entry"

# Copy all puts the two areas on the clipboard as one text.
xclip -selection clipboard -i </dev/null
wait_for_window_text "$collect" "2 ?areas" 20 || fail "the collect window does not count two areas"
timeout 10 import -window "$collect" "$APP_WORK/window.png"
spot=$("$APP_EXE" ocr "$APP_WORK/window.png" | python3 -c '
import json, sys
found = json.load(sys.stdin)
for line in found["lines"]:
    if "Copy all" in line["text"]:
        box = line["box"]
        print(int((box["x"] + 0.05) * found["width"]), int((box["y"] + box["h"] / 2) * found["height"]))
        break
')
[ -n "$spot" ] || fail "no Copy all button was found"
# shellcheck disable=SC2086
xdotool mousemove --window "$collect" $spot click 1
for _ in $(seq 50); do [ -n "$(xclip -selection clipboard -o 2>/dev/null)" ] && break; sleep 0.1; done
clip=$(xclip -selection clipboard -o 2>/dev/null || true)
# The areas' text as recognised (the recogniser may drop a full stop), joined in order.
[ "$clip" = "$(sql 'select plain_text from captures')" ] || fail "the clipboard holds: $(printf %q "$clip")"
python3 - "$clip" <<'PY' || fail "the clipboard is not the two areas in order: $(printf %q "$clip")"
import re, sys
pattern = r"Alpha notes\n\nThe first area talks about apples\.?\n\nCharlie notes\n\nThe third area talks about cheese\.?"
sys.exit(0 if re.fullmatch(pattern, sys.argv[1]) else 1)
PY
# E2E_SCREENSHOTS names a folder for pictures of the screen, to look at by hand.
if [ -n "${E2E_SCREENSHOTS:-}" ]; then import -window root "$E2E_SCREENSHOTS/collect-window.png"; fi
wait_for_window_text "$collect" "Copied 2 ?areas as" 10 || fail "no toast said what was copied"

# The Captures page lists the one session entry with its count of areas.
tray_choose 5
main=$(wait_for_window Vellumkite) || fail "Open Vellumkite did not open the main window"
wait_for_window_text "$main" "Collect session of 2 areas" 30 || fail "the timeline does not describe the session"
[ "$(sql "select count(*) from captures where kind = 'session'")" = 1 ] || fail "expected exactly one session entry"
if [ -n "${E2E_SCREENSHOTS:-}" ]; then import -window root "$E2E_SCREENSHOTS/collect-timeline.png"; fi

stop_app
echo "ok: collect shortcut, three areas in order, move and remove on the same entry, copy all, one session in the timeline"
