#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"
[ -n "${DRAG_SOURCE:-}" ] || fail "DRAG_SOURCE names no drag source program"

model_ready
settings onboarded=true defaultFormat=plain
printf 'Harbour timetable\n\nThe ferry leaves at nine.\n' >"$APP_WORK/ferry.txt"

start_tray
start_app "$1"
wait_for_log 'command set_shortcuts ok' || fail "the engine page never registered the shortcuts"
echo -n "before" | xclip -selection clipboard -i
tray_choose 4 # Open Document…
docs=$(wait_for_window 'Vellumkite Documents') || fail "Open Document… opened no documents window"
wait_for_window_text "$docs" "Drop a document" || fail "the documents window shows no drop area"

"$DRAG_SOURCE" "$APP_WORK/ferry.txt" &
source_pid=$!
trap 'kill $source_pid 2>/dev/null || true; cleanup_app' EXIT
source_window=$(wait_for_window 'Drag source') || fail "the drag source shows no window"
eval "$(xdotool getwindowgeometry --shell "$source_window")"
from_x=$((X + WIDTH / 2)) from_y=$((Y + HEIGHT / 2))
eval "$(xdotool getwindowgeometry --shell "$docs")"
to_x=$((X + WIDTH / 2)) to_y=$((Y + HEIGHT / 2))

# Press, move in small steps (a drag starts past a threshold, and the target follows the
# pointer's motion), then let go over the documents window.
xdotool mousemove "$from_x" "$from_y" mousedown 1
for step in $(seq 1 20); do
  xdotool mousemove $((from_x + (to_x - from_x) * step / 20)) $((from_y + (to_y - from_y) * step / 20))
  sleep 0.05
done
sleep 0.5
xdotool mousemove $((to_x + 2)) $((to_y + 2))
sleep 0.5
[ -n "${E2E_SCREENSHOTS:-}" ] && import -window root "$E2E_SCREENSHOTS/drop-before-release.png"
xdotool mouseup 1
[ -n "${E2E_SCREENSHOTS:-}" ] && { sleep 3; import -window root "$E2E_SCREENSHOTS/drop-after-release.png"; }

clip=$(clipboard_after before)
[ "$clip" = "$(printf 'Harbour timetable\n\nThe ferry leaves at nine.')" ] || fail "the dropped file was not copied: $clip"
[ "$(sql "select kind, source_name from captures")" = "document|ferry.txt" ] ||
  fail "the dropped file was not saved: $(sql 'select kind, source_name from captures')"
kill $source_pid 2>/dev/null || true
stop_app
echo "ok: a file dropped on the documents window is read, saved and copied"
