# Helpers for end-to-end checks: start the executable with empty folders and a debug log,
# wait for log lines, stop it and check its exit code.
APP_WORK=$(mktemp -d)
APP_LOG=$APP_WORK/app.log
APP_PID=
trap 'cleanup_app' EXIT

cleanup_app() {
  if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then kill -KILL "$APP_PID" || true; fi
  [ "${KEEP_APP_WORK:-}" = 1 ] || rm -rf "$APP_WORK"
}

fail() {
  echo "FAIL: $*" >&2
  echo "--- application log ---" >&2
  cat "$APP_LOG" >&2 || true
  exit 1
}

start_app() {
  mkdir -p "$APP_WORK/home"
  XDG_CONFIG_HOME=$APP_WORK/config XDG_DATA_HOME=$APP_WORK/data XDG_CACHE_HOME=$APP_WORK/cache \
    HOME=$APP_WORK/home VELLUMKITE_LOG=debug "$@" >"$APP_LOG" 2>&1 &
  APP_PID=$!
}

# wait_for_log PATTERN [SECONDS]
wait_for_log() {
  local deadline=$((SECONDS + ${2:-60}))
  while [ $SECONDS -lt $deadline ]; do
    grep -qE "$1" "$APP_LOG" && return 0
    kill -0 "$APP_PID" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}

# wait_for_exit [SECONDS]: waits for the app to end and checks it exited with 0.
wait_for_exit() {
  local deadline=$((SECONDS + ${1:-20}))
  while kill -0 "$APP_PID" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "the application did not end"
    sleep 0.1
  done
  local code=0
  wait "$APP_PID" || code=$?
  APP_PID=
  [ "$code" -eq 0 ] || fail "the application exited with $code"
}

stop_app() {
  kill -TERM "$APP_PID"
  wait_for_exit 20
}
