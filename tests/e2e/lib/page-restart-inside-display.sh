#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"

model_ready
settings onboarded=true defaultFormat=markdown
printf '# Kept\n\nThis entry was saved before.\n' >"$APP_WORK/kept.md"
start_tray
start_app "$1"
wait_for_log 'command set_shortcuts ok' || fail "the engine page never registered the shortcuts"

# The web processes under the application, newest last.
web_processes() {
  local pid=$1 child
  for child in $(pgrep -P "$pid" || true); do
    [ "$(cat /proc/"$child"/comm 2>/dev/null)" = WebKitWebProces ] && echo "$child"
    web_processes "$child"
  done
}
before=$(web_processes "$APP_PID" | sort -n)
tray_choose 4   # Open Document…
docs=$(wait_for_window 'Vellumkite Documents') || fail "Open Document… opened no documents window"
wait_for_window_text "$docs" "Drop a document" || fail "the documents window shows no drop area"
choose_file "$docs" "$APP_WORK/kept.md"
wait_for_window_text "$docs" "Copied as Markdown" || fail "the document was not read"
[ "$(sql 'select count(*) from captures')" = 1 ] || fail "the document was not saved"

page=$(comm -13 <(echo "$before") <(web_processes "$APP_PID" | sort -n) | tail -1)
[ -n "$page" ] || fail "no web process of the documents window"
kill -KILL "$page"
wait_for_window_text "$docs" "unexpectedly" || fail "the page that died was not loaded again with its notice"
wait_for_window_text "$docs" "Drop a document" || fail "the page loaded again shows no drop area"
[ "$(sql 'select count(*) from captures')" = 1 ] || fail "the saved document was lost"
kill -0 "$APP_PID" || fail "the application ended with its page"
stop_app
echo "ok: a killed page is loaded again, says so, and nothing saved is lost"
