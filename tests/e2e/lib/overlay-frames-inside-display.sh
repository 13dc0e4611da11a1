#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"
[ -n "${SCREEN_SAMPLER:-}" ] || fail "SCREEN_SAMPLER names no screen-sampling program"

xcompmgr 2>/dev/null &
COMPOSITOR_PID=$!
show_coloured_screen 'Frozen in place' 'Nothing flashes before the picture.'
model_ready
settings onboarded=true
start_app "$1"
wait_for_log 'command set_shortcuts ok' || fail "the engine page never registered the shortcuts"
sleep 1

# watch_capture N WHAT: presses the shortcut and samples the screen until the Nth overlay
# page has fetched its picture and drawn for a while longer; fails on any flash.
watch_capture() {
  xdotool mousemove 300 300
  sleep 0.5
  "$SCREEN_SAMPLER" --press ctrl+shift+g --duration 60000 >"$APP_WORK/frames.out" 2>"$APP_WORK/frames.err" &
  local sampler=$!
  wait_for_log_count 'command get_screenshot ok' "$1" 30 || fail "overlay $1 never fetched its picture ($2)"
  sleep 2  # the page decodes the picture and draws it over the host's
  kill -TERM $sampler
  wait $sampler || fail "the sampler failed: $(cat "$APP_WORK/frames.err")"
  read -r frozen flashes <<<"$(sed -E 's/frozen_ms=(-?[0-9]+) flash_frames=([0-9]+).*/\1 \2/' "$APP_WORK/frames.out")"
  [ "$frozen" -ge 0 ] || fail "the frozen picture never showed ($2): $(cat "$APP_WORK/frames.err")"
  [ "$flashes" = 0 ] || fail "$flashes frames were neither the screen nor its frozen picture ($2): $(cat "$APP_WORK/frames.err")"
  xdotool key Escape
  for _ in $(seq 50); do [ -z "$(visible_windows 'Vellumkite capture')" ] && break; sleep 0.1; done
  [ -z "$(visible_windows 'Vellumkite capture')" ] || fail "Escape did not close overlay $1"
  sleep 0.5
}

watch_capture 1 "with a compositor"
kill "$COMPOSITOR_PID"
sleep 1
watch_capture 2 "without a compositor"

stop_app
echo "ok: after the shortcut the screen shows only the earlier screen and then its frozen picture, dimmed"
