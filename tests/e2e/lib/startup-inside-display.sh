#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"
start_app "$1"

wait_for_log 'command app_info ok' || fail "the engine page never called app_info"
visible=$(xdotool search --onlyvisible --name 'Vellumkite' 2>/dev/null || true)
[ -z "$visible" ] || fail "a window is visible at start: $visible"
[ -z "$(grep -E 'vellumkite error' "$APP_LOG" || true)" ] || fail "errors were logged"

stop_app
echo "ok: started without a window, engine page answered, clean exit"
