#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"

db=$(APP_CONFIG)/vellumkite.db

# wait_for_path_in_window WINDOW_ID PATTERN: the window's text with line breaks and spaces
# taken out, so that a path the banner wraps still reads as one piece.
wait_for_path_in_window() {
  local deadline=$((SECONDS + 30)) text=
  while [ $SECONDS -lt $deadline ]; do
    text=$(window_text "$1" | tr -d ' \n')
    grep -qE "$2" <<<"$text" && return 0
    sleep 0.5
  done
  echo "window text was: $text" >&2
  return 1
}

# check_reported HEADLINE: the main window opens by itself, names the problem and the file,
# no shortcut was registered and the file is as it was.
check_reported() {
  local before main
  before=$(sha256sum "$db")
  start_app "$APP_EXE_ARG"
  main=$(wait_for_window Vellumkite 30) || fail "no main window opened for the database"
  wait_for_window_text "$main" "$1" || fail "the main window does not say: $1"
  # The recogniser reads the run of l's in the monospaced name loosely.
  wait_for_path_in_window "$main" "/config/com\.vellumkite\.app/ve[lLI1|]+umkite\.db" ||
    fail "the main window does not name the database file"
  if grep -q 'command set_shortcuts' "$APP_LOG"; then fail "shortcuts were registered"; fi
  stop_app
  [ "$(sha256sum "$db")" = "$before" ] || fail "the database file was changed"
}

APP_EXE_ARG=$1
model_ready

# A file of random bytes where the database should be.
mkdir -p "$(APP_CONFIG)"
head -c 65536 /dev/urandom >"$db"
check_reported "can.t read its database"

# A database with one migration more than this build knows.
rm -f "$db"
settings onboarded=true
python3 - "$db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("insert into vellumkite_migrations values (99, 'from a newer release', 'e2e')")
db.commit()
PY
check_reported "from a newer Vellumkite"
[ "$(sql "select value from settings where key = 'onboarded'")" = true ] || fail "the settings were lost"

echo "ok: a database that cannot be used is named in the main window and left as it was"
