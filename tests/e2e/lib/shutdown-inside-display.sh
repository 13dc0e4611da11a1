#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"
exe=$1
fakes=$(cd "$(dirname "$0")/../../fakes" && pwd)

STARTED=()
# Stand-ins that outlived a failed check are not left behind.
trap 'for p in "${STARTED[@]}"; do kill -KILL "$p" 2>/dev/null || true; done; cleanup_app' EXIT
show_screen 'Quarterly report' 'Revenue grew in every region this year.'

model_ready
export VELLUMKITE_LLAMA_BIN=$fakes/slow-llama-completion
export SLOW_LLAMA_PIDFILE=$APP_WORK/llama.pid
settings onboarded=true
start_tray
llama_files=$APP_WORK/cache/com.vellumkite.app/llama

# True once the pid is gone; a zombie left to a parent that does not reap counts as gone.
gone() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null || true)
  [ -z "$state" ] || [[ $state == Z* ]]
}

wait_gone() {
  for _ in $(seq 50); do gone "$1" && return 0; sleep 0.1; done
  return 1
}

# capture_into_model: starts the app, captures the text and waits until the stand-in
# inference program is running; LLAMA_PID is then its pid.
capture_into_model() {
  rm -f "$SLOW_LLAMA_PIDFILE"
  LLAMA_PID=
  start_app "$exe"
  wait_for_log 'command set_shortcuts ok' || fail "the engine page never registered the shortcuts"
  capture_by_shortcut
  for _ in $(seq 150); do [ -s "$SLOW_LLAMA_PIDFILE" ] && break; sleep 0.2; done
  LLAMA_PID=$(cat "$SLOW_LLAMA_PIDFILE" 2>/dev/null || true)
  [ -n "$LLAMA_PID" ] || fail "the capture never started the inference program"
  STARTED+=("$LLAMA_PID")
  gone "$LLAMA_PID" && fail "the inference program ended by itself"
  return 0
}

# Quit from the tray, with the overlay closed and the model still at work.
capture_into_model
xdotool key Escape
for _ in $(seq 50); do [ -z "$(visible_windows 'Vellumkite capture')" ] && break; sleep 0.2; done
tray_choose -1
wait_for_exit 20
wait_gone "$LLAMA_PID" || fail "the inference program outlived Quit"

# SIGTERM.
capture_into_model
stop_app
wait_gone "$LLAMA_PID" || fail "the inference program outlived SIGTERM"

# kill -9: no code of the host runs, the kernel ends the program.
capture_into_model
prompts=$(find "$llama_files" -name 'prompt-*.txt')
[ -n "$prompts" ] || fail "no prompt file while the inference program runs"
kill -KILL "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
APP_PID=
wait_gone "$LLAMA_PID" || fail "the inference program outlived kill -9 of the host"
[ -n "$(find "$llama_files" -name 'prompt-*.txt')" ] || fail "the killed host's prompt file vanished by itself"

# The next host removes the killed host's files at start.
start_app "$exe"
wait_for_log 'command set_shortcuts ok' || fail "the restarted host never registered the shortcuts"
leftover=$(find "$llama_files" -type f)
[ -z "$leftover" ] || fail "the killed host's run files are still there: $leftover"
stop_app
echo "ok: tray Quit, SIGTERM and kill -9 end the inference program; its files go at the next start"
