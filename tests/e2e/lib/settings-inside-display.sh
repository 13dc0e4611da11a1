#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"

# text_box WINDOW_ID PATTERN [row]: "x y right bottom" in the window's pixels of the first
# line of text in the window that matches PATTERN, as Vellumkite's own recogniser reads it.
# With "row", of the whole row around it: every line that shares some of that line's height
# (a label and the controls at the right end of its row are lines of their own).
text_box() {
  timeout 10 import -window "$1" "$APP_WORK/window.png" 2>/dev/null || return 1
  "$APP_EXE" ocr "$APP_WORK/window.png" | python3 -c '
import json, re, sys
found = json.load(sys.stdin)
w, h = found["width"], found["height"]
for line in found["lines"]:
    if re.search(sys.argv[1], line["text"]):
        b = line["box"]
        x0, y0, x1, y1 = b["x"], b["y"], b["x"] + b["w"], b["y"] + b["h"]
        if sys.argv[2] == "row":
            for other in found["lines"]:
                o = other["box"]
                if o["y"] < b["y"] + b["h"] and b["y"] < o["y"] + o["h"]:
                    x0, y0 = min(x0, o["x"]), min(y0, o["y"])
                    x1, y1 = max(x1, o["x"] + o["w"]), max(y1, o["y"] + o["h"])
        print(round(x0 * w), round(y0 * h), round(x1 * w), round(y1 * h))
        sys.exit(0)
sys.exit(1)' "$2" "${3:-line}"
}

# wait_for_text_box WINDOW_ID PATTERN [line|row] [SECONDS]
wait_for_text_box() {
  local deadline=$((SECONDS + ${4:-20}))
  while [ $SECONDS -lt $deadline ]; do
    text_box "$1" "$2" "${3:-line}" && return 0
    sleep 0.5
  done
  return 1
}

model_ready
settings onboarded=true
start_tray
start_app "$1"
wait_for_log 'command set_shortcuts ok' || fail "the engine page never registered the shortcuts"

tray_choose 6   # Settings…
main=$(wait_for_window Vellumkite) || fail "Settings… opened no main window"
# The capture row: its label, then the recorder's key caps at its right end.
read -r _ top right bottom < <(wait_for_text_box "$main" '^Capture text' row) || fail "the settings page shows no capture shortcut"
controls_right=$right

# Record Super+Shift+K: the recorder suspends the shortcuts, takes the keys, and registers
# the new pair at once.
xdotool mousemove --window "$main" $((right - 40)) $(((top + bottom) / 2)) click 1
wait_for_log 'command pause_shortcuts ok' 10 || fail "recording did not suspend the shortcuts"
xdotool key super+shift+k
for _ in $(seq 50); do [ "$(sql "select value from settings where key = 'captureShortcut'")" = Command+Shift+K ] && break; sleep 0.2; done
stored=$(sql "select value from settings where key = 'captureShortcut'")
[ "$stored" = Command+Shift+K ] || fail "the recorded shortcut was stored as '$stored'"
wait_for_window_text "$main" 'Super.{0,3}Shift.{0,3}K' || fail "the recorder does not show the new shortcut"

# The new shortcut opens the overlay.
xdotool mousemove 300 300
xdotool key super+shift+k
wait_for_window 'Vellumkite capture' >/dev/null || fail "the recorded shortcut did not open the overlay"
wait_for_log 'command get_screenshot ok' || fail "the overlay never fetched the screenshot"
sleep 0.5
xdotool key Escape
for _ in $(seq 50); do [ -z "$(visible_windows 'Vellumkite capture')" ] && break; sleep 0.2; done
[ -z "$(visible_windows 'Vellumkite capture')" ] || fail "the overlay did not close"
# ... and the old one is free again: it opens nothing.
xdotool key ctrl+shift+g
sleep 2
[ -z "$(visible_windows 'Vellumkite capture')" ] || fail "the old capture shortcut still opens the overlay"

# Start at login: the switch adds the autostart entry and removes it again.
entry=$APP_WORK/config/autostart/com.vellumkite.app.desktop
xdotool mousemove --window "$main" 500 400
for _ in $(seq 10); do xdotool click 5; done
read -r _ top _ _ < <(wait_for_text_box "$main" '^Open at login') || fail "the settings page shows no start-at-login row"
read -r _ _ _ bottom < <(text_box "$main" 'waits in the system tray') || fail "the start-at-login row has no hint"
# The switch sits at the right end of the row, halfway down it.
switch_x=$((controls_right - 18))
switch_y=$(((top + bottom) / 2))
xdotool mousemove --window "$main" $switch_x $switch_y click 1
for _ in $(seq 50); do [ -e "$entry" ] && break; sleep 0.2; done
[ -e "$entry" ] || fail "turning start at login on wrote no $entry"
for _ in $(seq 50); do [ "$(sql "select value from settings where key = 'launchAtLogin'")" = true ] && break; sleep 0.2; done
[ "$(sql "select value from settings where key = 'launchAtLogin'")" = true ] || fail "launchAtLogin was not stored"
xdotool mousemove --window "$main" $switch_x $switch_y click 1
for _ in $(seq 50); do [ -e "$entry" ] || break; sleep 0.2; done
[ ! -e "$entry" ] || fail "turning start at login off left $entry"
for _ in $(seq 50); do [ "$(sql "select value from settings where key = 'launchAtLogin'")" = false ] && break; sleep 0.2; done
[ "$(sql "select value from settings where key = 'launchAtLogin'")" = false ] || fail "launchAtLogin was not stored as off"
echo "ok: start at login adds and removes the autostart entry"

stop_app
echo "ok: a shortcut recorded in the settings is registered with Super and stored; the old one is released"
