#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"

model_ready
settings onboarded=true defaultFormat=markdown
printf '# Packing list\n\n- Tent\n- Stove\n\nBring *dry* matches.\n' >"$APP_WORK/trip.md"

openbox >/dev/null 2>&1 &
WM_PID=$!
trap 'kill $WM_PID 2>/dev/null || true; cleanup_app' EXIT
start_tray
start_app "$1"
wait_for_log 'command set_shortcuts ok' || fail "the engine page never registered the shortcuts"

tray_choose 4   # Open Document…
docs=$(wait_for_window 'Vellumkite Documents') || fail "Open Document… opened no documents window"
wait_for_window_text "$docs" "Drop a document" || fail "the documents window shows no drop area"
choose_file "$docs" "$APP_WORK/trip.md"
wait_for_window_text "$docs" "7 words" || fail "the chosen file was not read"

# No click on the window: the keyboard came back to it when the chooser closed.
xdotool key ctrl+o
wait_for_window_matching '^Select File$' 10 >/dev/null ||
  fail "Ctrl+O after a result opened no file dialog (the keyboard is with '$(xdotool getwindowfocus getwindowname 2>&1)')"

stop_app
echo "ok: Ctrl+O opens the chooser again once a document was read"
