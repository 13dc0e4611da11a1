#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"

# A white screen with one line of text near the top; the lower part is plain white.
convert -size 1280x800 xc:white -font DejaVu-Sans -fill black \
  -pointsize 32 -annotate +120+120 'Frozen screen' "$APP_WORK/screen.png"
display -geometry +0+0 "$APP_WORK/screen.png" &
VIEWER_PID=$!
trap 'kill $VIEWER_PID 2>/dev/null; cleanup_app' EXIT
for _ in $(seq 50); do xdotool search --onlyvisible --name ImageMagick >/dev/null 2>&1 && break; sleep 0.2; done

# grey_at X Y: the brightness (0-255) the screen shows at one pixel.
grey_at() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n 's/^0,0: *(\([0-9]*\),.*/\1/p'
}

# The overlay shows the frozen picture under its dim layer. Were the old overlay part of
# the picture, the white below would be dimmed twice and come out darker.
# dimmed_white N: once the Nth overlay has fetched its picture and drawn it, the brightness
# at a spot the screen shows plain white.
dimmed_white() {
  wait_for_log_count 'command get_screenshot ok' "$1" 30 || fail "overlay $1 never fetched its screenshot"
  local previous= now= deadline=$((SECONDS + 20))
  while [ $SECONDS -lt $deadline ]; do
    now=$(grey_at 1100 700)
    # Drawn: between the black and the light background of a page still loading, and the
    # same on two reads in a row.
    if [ -n "$now" ] && [ "$now" -gt 20 ] && [ "$now" -lt 230 ] && [ "$now" = "$previous" ]; then
      echo "$now"
      return 0
    fi
    previous=$now
    sleep 0.4
  done
  fail "overlay $1 never showed the dimmed screen (last read: ${now:-nothing})"
}
assert_dimmed_once() {  # assert_dimmed_once N WHAT
  local now
  now=$(dimmed_white "$1")
  [ $((now - first > 6 || first - now > 6)) -eq 0 ] ||
    fail "$2: the frozen picture holds the old overlay (white shows as $now, a single dim gives $first)"
}

# A new user: the main window opens with the welcome screen, and the overlays open over it.
# Like any program's window, it has to draw again what the old overlay covered.
model_ready
start_app "$1"
wait_for_window Vellumkite 30 >/dev/null || fail "the welcome screen did not open"
wait_for_log 'command set_shortcuts ok' || fail "the engine page never registered the shortcuts"
sleep 1

xdotool mousemove 300 300
xdotool key ctrl+shift+g
wait_for_window 'Vellumkite capture' >/dev/null || fail "the shortcut did not open the overlay"
first=$(dimmed_white 1)
[ "$first" -gt 100 ] || fail "the first overlay dims the white screen down to $first"

# The capture shortcut again, over the open overlay.
xdotool key ctrl+shift+g
assert_dimmed_once 2 "the shortcut pressed over an open overlay"

# An area without text (right of the main window) gives the error card; "Try again" is its
# first button and has the keyboard, so Enter presses it.
xdotool mousemove 1160 100 mousedown 1 mousemove 1200 200 mousemove 1260 400 mouseup 1
wait_for_log 'command capture_selection' 30 || fail "the drag was not read"
sleep 1.5
xdotool mousemove 300 300 key Return
assert_dimmed_once 3 "Try again"

xdotool key Escape
stop_app
echo "ok: a new capture over an open overlay freezes the screen without it"
