#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"

convert -size 1280x800 xc:white -font DejaVu-Sans -fill black \
  -pointsize 40 -annotate +120+160 'Support contacts' \
  -pointsize 28 -annotate +120+230 'Write to helpdesk@example.org for access.' "$APP_WORK/screen.png"
display -geometry +0+0 "$APP_WORK/screen.png" &
VIEWER_PID=$!
trap 'kill $VIEWER_PID 2>/dev/null; cleanup_app' EXIT
for _ in $(seq 50); do xdotool search --onlyvisible --name ImageMagick >/dev/null 2>&1 && break; sleep 0.2; done

model_ready
settings onboarded=true cleaners=personal
start_app "$1"
wait_for_log 'command set_shortcuts ok' || fail "the engine page never registered the shortcuts"
echo -n "before" | xclip -selection clipboard -i

xdotool mousemove 300 300
xdotool key ctrl+shift+g
wait_for_window 'Vellumkite capture' >/dev/null || fail "the shortcut did not open the overlay"
wait_for_log 'command get_screenshot ok' || fail "the overlay never fetched the screenshot"
sleep 1
xdotool mousemove 100 110 mousedown 1 mousemove 500 200 mousemove 1000 260 mouseup 1
wait_for_window 'Vellumkite result' >/dev/null || fail "no result panel opened"

clip=$(clipboard_after before)
grep -q 'Support contacts' <<<"$clip" || fail "the cleaned text was not copied: $clip"
grep -q 'helpdesk@' <<<"$clip" && fail "the e-mail address reached the clipboard: $clip"
grep -q '\[email' <<<"$clip" || fail "the address was not replaced by its blank: $clip"
[ -n "$(sql 'select clean_json from captures where clean_json is not null')" ] ||
  fail "no clean record was stored"
stop_app
echo "ok: the panel cleaned before copying"
