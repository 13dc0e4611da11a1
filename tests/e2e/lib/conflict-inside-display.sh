#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"
[ -n "${X_KEY_HOLDER:-}" ] || fail "X_KEY_HOLDER names no key-holding tool"

"$X_KEY_HOLDER" g >"$APP_WORK/holder.log" &
HOLDER_PID=$!
trap 'kill $HOLDER_PID 2>/dev/null; cleanup_app' EXIT
for _ in $(seq 50); do grep -q holding "$APP_WORK/holder.log" && break; sleep 0.1; done

model_ready
settings onboarded=true
start_app "$1"
main=$(wait_for_window Vellumkite 30) || fail "no main window opened for the conflict"
wait_for_window_text "$main" "couldn.t be registered" || fail "the banner does not report the conflict"
wait_for_window_text "$main" "Ctrl.Shift.G" || fail "the banner does not name the shortcut"
stop_app
echo "ok: a held shortcut opens the settings page with its banner"
