#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"

# The screen shows a heading and two lines of text, in a window covering the display.
convert -size 1280x800 xc:white -font DejaVu-Sans -fill black \
  -pointsize 40 -annotate +120+160 'Quarterly report' \
  -pointsize 26 -annotate +120+230 'Revenue grew in every region this year.' \
  -annotate +120+275 'Costs stayed flat and margins improved.' "$APP_WORK/screen.png"
display -geometry +0+0 "$APP_WORK/screen.png" &
VIEWER_PID=$!
trap 'kill $VIEWER_PID 2>/dev/null; cleanup_app' EXIT
for _ in $(seq 50); do xdotool search --onlyvisible --name ImageMagick >/dev/null 2>&1 && break; sleep 0.2; done

model_ready
settings onboarded=true defaultFormat=rich
start_tray
start_app "$1"
wait_for_log 'command set_shortcuts ok' || fail "the engine page never registered the shortcuts"

xdotool mousemove 300 300
xdotool key ctrl+shift+g
overlay=$(wait_for_window 'Vellumkite capture') || fail "the shortcut did not open the overlay"
wait_for_log 'command get_screenshot ok' || fail "the overlay never fetched the screenshot"
sleep 1
xdotool mousemove 100 110 mousedown 1 mousemove 400 200 mousemove 800 300 mouseup 1

wait_for_window 'Vellumkite result' >/dev/null || fail "no result panel opened"
clip=$(xclip -selection clipboard -o 2>/dev/null || true)
grep -q 'Quarterly report' <<<"$clip" || fail "the clipboard holds: $clip"
grep -q 'Costs stayed flat' <<<"$clip" || fail "the clipboard misses the paragraph: $clip"
html=$(xclip -selection clipboard -t text/html -o 2>/dev/null || true)
grep -q '<h1>Quarterly report</h1>' <<<"$html" || fail "the rich copy has no heading: $html"
[ "$(sql 'select count(*) from captures')" = 1 ] || fail "expected one stored capture"
sql 'select tree_json from captures' | grep -q '"heading"' || fail "tree_json has no heading"
[ -z "$(find "$APP_WORK/cache/com.vellumkite.app" -type f -not -path "*/tray/*" 2>/dev/null)" ] || fail "a short-lived file was left in the cache"

# The same area again, from the tray.
xclip -selection clipboard -i </dev/null
tray_choose 2
wait_for_log_count 'command capture_selection ok' 2 30 || fail "Capture Same Area Again read nothing"
for _ in $(seq 50); do [ "$(sql 'select count(*) from captures')" = 2 ] && break; sleep 0.2; done
[ "$(sql 'select count(*) from captures')" = 2 ] || fail "Capture Same Area Again stored nothing"
clip=$(xclip -selection clipboard -o 2>/dev/null || true)
grep -q 'Quarterly report' <<<"$clip" || fail "the repeated capture was not copied: $clip"

# The web processes' sandbox keeps an instance folder per process (.flatpak/webkit-*) in
# the runtime folder, which the session does not have here: none may land in the cache
# folder, and the runtime folder the application made instead goes when it ends.
left=$(find "$APP_WORK/cache" -name '.flatpak' 2>/dev/null)
[ -z "$left" ] || fail "sandbox instance folders landed in the cache folder: $(find "$left" -maxdepth 1)"
stop_app
left=$(find "$APP_WORK" -path '*/.flatpak/*' 2>/dev/null; ls -A "$APP_WORK/tmp")
[ -z "$left" ] || fail "the application left its runtime folder behind: $left"
# The log a user can find has the debug lines of this run, and none of the captured text.
log_file=$APP_WORK/state/com.vellumkite.app/vellumkite.log
grep -q 'debug: command capture_selection ok' "$log_file" || fail "the log file $log_file has no debug lines"
! grep -qiE 'Quarterly report|Costs stayed flat' "$log_file" || fail "the log file holds captured text"
echo "ok: shortcut, overlay, drag, clipboard, stored entry, panel, repeat, nothing left behind, a log without captured text"
