#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"

convert -size 1280x800 xc:white -font DejaVu-Sans -fill black \
  -pointsize 40 -annotate +120+160 'Quarterly report' \
  -pointsize 26 -annotate +120+230 'Revenue grew in every region this year.' "$APP_WORK/screen.png"
display -geometry +0+0 "$APP_WORK/screen.png" &
VIEWER_PID=$!
trap 'kill $VIEWER_PID 2>/dev/null; cleanup_app' EXIT
for _ in $(seq 50); do xdotool search --onlyvisible --name ImageMagick >/dev/null 2>&1 && break; sleep 0.2; done

model_ready
export VELLUMKITE_LLAMA_BIN
VELLUMKITE_LLAMA_BIN=$(cd "$(dirname "$0")/../.." && pwd)/fakes/slow-structuring-llama-completion
export SLOW_SECONDS=${SLOW_SECONDS:-16}
settings onboarded=true defaultFormat=plain
start_app "$1"
wait_for_log 'command set_shortcuts ok' || fail "the engine page never registered the shortcuts"

xdotool mousemove 300 300
xdotool key ctrl+shift+g
wait_for_window 'Vellumkite capture' >/dev/null || fail "the shortcut did not open the overlay"
wait_for_log 'command get_screenshot ok' || fail "the overlay never fetched the screenshot"
sleep 1
xdotool mousemove 100 110 mousedown 1 mousemove 400 200 mousemove 800 300 mouseup 1

wait_for_window 'Vellumkite result' $((SLOW_SECONDS + 60)) >/dev/null ||
  fail "no result panel opened after the slow model run"
grep -q 'Quarterly report' <<<"$(xclip -selection clipboard -o 2>/dev/null || true)" ||
  fail "the slow run's result was not copied"

# Pages keep talking for a while after the panel opens; the crash came about ten seconds
# after they fell silent.
for _ in $(seq 100); do
  kill -0 "$APP_PID" 2>/dev/null || fail "the host died after the slow model run"
  sleep 0.2
done
stop_app
echo "ok: the host outlives a slow model run"
