#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"

tray_icons() {  # how many of our icons the tray host holds
  { xdotool search --onlyvisible --name '^Vellumkite$' 2>/dev/null || true; } | while read -r w; do
    if [ "$(window_width "$w")" -le 64 ]; then echo "$w"; fi
  done | wc -l
}

# The window that has the keyboard focus is WINDOW or one inside it.
has_focus() {
  local focus
  focus=$(xdotool getwindowfocus -f 2>/dev/null) || return 1
  while [ -n "$focus" ] && [ "$focus" != 0 ]; do
    [ "$focus" = "$1" ] && return 0
    focus=$(xwininfo -id "$focus" -tree 2>/dev/null | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
    focus=$([ -n "$focus" ] && printf '%d' "$focus" || true)
  done
  return 1
}

# close_overlay: Escape in the open overlay, which then goes.
close_overlay() {
  wait_for_log_count 'command get_screenshot ok' "$1" 30 || fail "overlay $1 never fetched its screenshot"
  sleep 0.5
  xdotool key Escape
  for _ in $(seq 50); do [ -z "$(visible_windows 'Vellumkite capture')" ] && break; sleep 0.1; done
  [ -z "$(visible_windows 'Vellumkite capture')" ] || fail "Escape did not close the overlay"
}

private_bus
start_tray
model_ready
settings onboarded=true
# A first start from a launcher shows no window (the tray alone), and still tells the
# launcher that the start is complete.
xev -root -event property >"$APP_WORK/xev-first.log" 2>&1 &
xev=$!
sleep 0.5
DESKTOP_STARTUP_ID=launcher-0_TIME0 start_app "$1"
wait_for_log 'command set_shortcuts ok' || fail "the engine page never registered the shortcuts"
tray_icon >/dev/null || fail "no tray icon appeared"
for _ in $(seq 20); do grep -q '(_NET_STARTUP_INFO)' "$APP_WORK/xev-first.log" && break; sleep 0.1; done
kill "$xev"
grep -q '(_NET_STARTUP_INFO)' "$APP_WORK/xev-first.log" || fail "a first start from a launcher never told it the start is complete"

# A second start from a launcher ends at once; the running instance opens its main window
# and tells the launcher that the start is complete.
xev -root -event property >"$APP_WORK/xev.log" 2>&1 &
xev=$!
sleep 0.5
DESKTOP_STARTUP_ID=launcher-1_TIME0 start_again || fail "the second start exited with $?: $(cat "$APP_WORK/again.log")"
wait_for_log 'started again: show' 10 || fail "the running instance heard nothing of the second start"
main=$(wait_for_window Vellumkite) || fail "the second start did not bring up the main window"
[ "$(tray_icons)" -eq 1 ] || fail "$(tray_icons) tray icons after the second start"
for _ in $(seq 20); do grep -q '(_NET_STARTUP_INFO)' "$APP_WORK/xev.log" && break; sleep 0.1; done
kill "$xev"
grep -q '(_NET_STARTUP_INFO)' "$APP_WORK/xev.log" || fail "the launcher was never told the start is complete"

# Under another window, the main window comes to the front with the focus again.
show_screen "Another program" "in front of Vellumkite"
viewer=$(wait_for_window_matching ImageMagick) || fail "the other window did not open"
xdotool windowfocus --sync "$viewer"
has_focus "$viewer" || fail "the other window did not take the focus"
start_again || fail "the third start exited with $?"
for _ in $(seq 50); do has_focus "$main" && break; sleep 0.1; done
has_focus "$main" || fail "the main window did not come to the front"
[ "$(visible_windows Vellumkite | wc -l)" -eq 1 ] || fail "more than one main window is open"
[ "$(grep -c 'started again: show' "$APP_LOG")" -eq 2 ] || fail "the running instance did not hear both starts"

# The command-line tools never hand over: each does its own work.
convert -size 600x120 xc:white -font DejaVu-Sans -fill black -pointsize 36 \
  -annotate +20+75 "Handed nothing" "$APP_WORK/words.png"
printf 'Read on its own\n\nA plain paragraph.\n' >"$APP_WORK/notes.txt"
start_again model status || fail "model status exited with $?"
grep -q '"state"' "$APP_WORK/again.log" || fail "model status printed: $(cat "$APP_WORK/again.log")"
start_again ocr "$APP_WORK/words.png" || fail "ocr exited with $?"
grep -q 'Handed nothing' "$APP_WORK/again.log" || fail "ocr printed: $(cat "$APP_WORK/again.log")"
start_again read "$APP_WORK/notes.txt" || fail "read exited with $?: $(cat "$APP_WORK/again.log")"
grep -q 'A plain paragraph' "$APP_WORK/again.log" || fail "read printed: $(cat "$APP_WORK/again.log")"
[ "$(grep -c 'started again' "$APP_LOG")" -eq 2 ] || fail "a command-line tool handed over"

# `vellumkite capture` starts each capture in the running instance.
start_again capture || fail "capture exited with $?: $(cat "$APP_WORK/again.log")"
wait_for_window 'Vellumkite capture' >/dev/null || fail "vellumkite capture opened no overlay"
grep -q 'index.html#/overlay?mode=single\|started again: capture' "$APP_LOG" || fail "not a single capture"
close_overlay 1
start_again capture --repeat || fail "capture --repeat exited with $?"
wait_for_window 'Vellumkite capture' >/dev/null || fail "vellumkite capture --repeat opened no overlay"
grep -q 'started again: repeat' "$APP_LOG" || fail "the repeat request did not arrive"
close_overlay 2
start_again capture --collect || fail "capture --collect exited with $?"
wait_for_window 'Vellumkite Collect' >/dev/null || fail "vellumkite capture --collect opened no collect window"
wait_for_window 'Vellumkite capture' >/dev/null || fail "the collect session started no capture"
[ "$(tray_icons)" -eq 1 ] || fail "$(tray_icons) tray icons after the captures"
code=0
start_again capture --now || code=$?
[ "$code" -eq 2 ] || fail "an unknown capture option exited with $code"
stop_app

# Without a running instance, `vellumkite capture` starts one, which captures, and a later
# start finds it.
start_app "$1" capture
wait_for_window 'Vellumkite capture' 30 >/dev/null || fail "vellumkite capture with no instance opened no overlay"
wait_for_log 'command get_screenshot ok' || fail "the overlay never fetched its screenshot"
start_again || fail "a start after vellumkite capture exited with $?"
wait_for_log 'started again: show' 10 || fail "vellumkite capture's instance did not take a later start"
[ "$(tray_icons)" -eq 1 ] || fail "$(tray_icons) tray icons"
stop_app
echo "ok: later starts hand over to the one instance, capture runs there or starts it, the tools run alone"
