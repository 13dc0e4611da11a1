#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"

show_screen 'Quarterly report' 'Revenue grew in every region this year.'

model_ready
export VELLUMKITE_LLAMA_BIN
VELLUMKITE_LLAMA_BIN=$(cd "$(dirname "$0")/../.." && pwd)/fakes/slow-structuring-llama-completion
export SLOW_SECONDS=${SLOW_SECONDS:-16}
# The overlay itself waits for the slow run here (copy at once would leave it to the
# background page, which copy_at_once.test.sh covers).
settings onboarded=true defaultFormat=plain copyAtOnce=false
start_app "$1"
wait_for_log 'command set_shortcuts ok' || fail "the engine page never registered the shortcuts"

capture_by_shortcut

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
