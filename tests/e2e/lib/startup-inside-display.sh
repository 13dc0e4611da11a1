#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"

# A set-up user: the engine page registers the shortcuts and no window shows.
model_ready
settings onboarded=true
start_app "$1"
wait_for_log 'command set_shortcuts ok' || fail "the engine page never registered the shortcuts"
wait_for_log 'command sql:execute ok' 20 || fail "the engine page never swept the timeline"
visible=$(visible_windows Vellumkite)
[ -z "$visible" ] || fail "a window is visible at start: $visible"
[ -z "$(grep -E 'vellumkite error' "$APP_LOG" || true)" ] || fail "errors were logged"
stop_app

# A first start with empty folders and no model: the welcome screen opens.
rm -rf "$APP_WORK/config" "$APP_WORK/data" "$APP_WORK/cache"
unset VELLUMKITE_LLAMA_BIN
start_app "$1"
main=$(wait_for_window Vellumkite 30) || fail "the first start opened no window"
wait_for_window_text "$main" "Welcome to Vellumkite" || fail "the first start does not show the welcome screen"
grep -q 'command model_status ok' "$APP_LOG" || fail "the engine page never asked for the model"
stop_app
echo "ok: quiet start for a set-up user, welcome on the first start, clean exits"
