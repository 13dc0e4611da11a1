# Helpers for end-to-end checks: start the executable with empty folders (its temporary
# folder included) and a debug log, wait for log lines, stop it and check its exit code.
APP_WORK=$(mktemp -d)
APP_LOG=$APP_WORK/app.log
APP_PID=
APP_SHELL=$BASHPID
BUS_PID=
trap 'cleanup_app' EXIT
# A start of the application hands over to an instance it finds on the session bus, so no
# check may see another's bus (or the user's own): a check runs without one, or with a
# private bus of its own (private_bus).
unset DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR

cleanup_app() {
  # Only the check's own shell cleans up, never a subshell that inherited the trap.
  [ "$BASHPID" = "$APP_SHELL" ] || return 0
  if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then kill -KILL "$APP_PID" || true; fi
  if [ -n "${VIEWER_PID:-}" ]; then kill "$VIEWER_PID" 2>/dev/null || true; fi
  if [ -n "${TRAY_PID:-}" ]; then kill "$TRAY_PID" 2>/dev/null || true; fi
  if [ -n "$BUS_PID" ]; then kill "$BUS_PID" 2>/dev/null || true; fi
  [ "${KEEP_APP_WORK:-}" = 1 ] && return 0
  # A web process that outlives the application by a moment may still write its shader
  # cache while the folder goes; try again once it is done.
  rm -rf "$APP_WORK" 2>/dev/null || { sleep 1; rm -rf "$APP_WORK" 2>/dev/null; } || true
}

fail() {
  echo "FAIL: $*" >&2
  echo "--- application log ---" >&2
  cat "$APP_LOG" >&2 || true
  exit 1
}

# private_bus: a session bus of this check's own, for the application's starts from now on.
private_bus() {
  { read -r DBUS_SESSION_BUS_ADDRESS; read -r BUS_PID; } < <(
    dbus-daemon --session --fork --address="unix:tmpdir=$APP_WORK" --print-address=1 --print-pid=1)
  [ -n "$BUS_PID" ] || fail "no private session bus could be started"
  export DBUS_SESSION_BUS_ADDRESS
}

# The check's folders and a debug log, for every start of the application.
APP_ENV=(XDG_CONFIG_HOME="$APP_WORK/config" XDG_DATA_HOME="$APP_WORK/data" XDG_CACHE_HOME="$APP_WORK/cache"
  XDG_STATE_HOME="$APP_WORK/state" HOME="$APP_WORK/home" TMPDIR="$APP_WORK/tmp" VELLUMKITE_LOG=debug NO_AT_BRIDGE=1)

start_app() {
  APP_EXE=$1
  mkdir -p "$APP_WORK/home" "$APP_WORK/tmp"
  # Emptied here, before the program starts: a redirection of the background job happens
  # only once it runs, and a wait for a log line must never read the last run's log.
  : >"$APP_LOG"
  env "${APP_ENV[@]}" "$@" >>"$APP_LOG" 2>&1 &
  APP_PID=$!
}

# start_again ARGS...: the application started once more while it runs, as a user would,
# in the foreground; its output goes to $APP_WORK/again.log. Returns its exit code.
start_again() {
  timeout 60 env "${APP_ENV[@]}" "$APP_EXE" "$@" >"$APP_WORK/again.log" 2>&1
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

# wait_for_log_count PATTERN COUNT [SECONDS]: waits until COUNT log lines match PATTERN.
# (grep matches line by line, so one pattern cannot span several lines.)
wait_for_log_count() {
  local deadline=$((SECONDS + ${3:-60}))
  while [ $SECONDS -lt $deadline ]; do
    [ "$(grep -cE "$1" "$APP_LOG" || true)" -ge "$2" ] && return 0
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

# Tray and window helpers; they need a tray host (start_tray) on the display.
start_tray() {
  trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
    --transparent false >/dev/null 2>&1 &
  TRAY_PID=$!
  sleep 0.5
}

window_width() {  # 0 for a window that is gone
  local width
  width=$(xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
  echo "${width:-0}"
}

tray_icon() {
  local deadline=$((SECONDS + 20)) icon=
  while [ $SECONDS -lt $deadline ]; do
    icon=$(xdotool search --onlyvisible --name '^Vellumkite$' 2>/dev/null | while read -r w; do
      # The tray icon is the small window embedded in the tray host.
      if [ "$(window_width "$w")" -le 64 ]; then echo "$w"; fi
    done | head -1)
    [ -n "$icon" ] && { echo "$icon"; return 0; }
    sleep 0.2
  done
  return 1
}

# tray_choose N: opens the tray menu and activates its Nth entry (negative: from the end).
tray_choose() {
  local icon keys=()
  icon=$(tray_icon) || fail "no tray icon appeared"
  xdotool mousemove --window "$icon" 8 8 click 1
  sleep 0.5
  if [ "$1" -gt 0 ]; then
    for _ in $(seq "$1"); do keys+=(Down); done
  else
    for _ in $(seq $((-$1))); do keys+=(Up); done
  fi
  xdotool key "${keys[@]}" Return
}

# wait_for_window TITLE [SECONDS]: prints the id of the one large visible window with this title.
wait_for_window() {
  local deadline=$((SECONDS + ${2:-20})) found=
  while [ $SECONDS -lt $deadline ]; do
    found=$(visible_windows "$1" | head -1)
    if [ -n "$found" ]; then
      sleep 0.5
      # A window that vanished again was not the one.
      if xdotool getwindowname "$found" >/dev/null 2>&1; then echo "$found"; return 0; fi
    fi
    sleep 0.2
  done
  return 1
}

# visible_windows TITLE: ids of visible top-level windows with exactly this title.
visible_windows() {
  { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; } | while read -r w; do
    if [ "$(window_width "$w")" -gt 64 ]; then echo "$w"; fi
  done
}

# window_text WINDOW_ID: the text in the window, read by Vellumkite's own recogniser.
window_text() {
  timeout 10 import -window "$1" "$APP_WORK/window.png" 2>/dev/null || return 0
  "$APP_EXE" ocr "$APP_WORK/window.png" | python3 -c 'import json,sys; print("\n".join(l["text"] for l in json.load(sys.stdin)["lines"]))'
}

# wait_for_window_text WINDOW_ID PATTERN [SECONDS]
wait_for_window_text() {
  local deadline=$((SECONDS + ${3:-30})) text=
  while [ $SECONDS -lt $deadline ]; do
    text=$(window_text "$1")
    grep -qiE "$2" <<<"$text" && return 0
    sleep 0.5
  done
  echo "window text was:" >&2
  echo "$text" >&2
  return 1
}

# clipboard_after OLD: the clipboard's text once it is no longer OLD; after 30 s, whatever
# it holds then.
clipboard_after() {
  local clip=$1
  for _ in $(seq 150); do
    clip=$(xclip -selection clipboard -o 2>/dev/null || true)
    [ "$clip" != "$1" ] && break
    sleep 0.2
  done
  printf '%s' "$clip"
}

# Model and database arrangements, made before the app starts.
APP_DATA() { echo "$APP_WORK/data/com.vellumkite.app"; }
APP_CONFIG() { echo "$APP_WORK/config/com.vellumkite.app"; }

# model_ready: a model file with its verified marker, so the model counts as ready; the
# inference program is the stand-in that structures whatever lines it gets.
model_ready() {
  local here manifest
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  manifest=$here/../src/llm/model.json
  mkdir -p "$(APP_DATA)/models"
  local file sha
  file=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["file"])' "$manifest")
  sha=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["sha256"])' "$manifest")
  echo "stand-in weights" >"$(APP_DATA)/models/$file"
  echo "$sha" >"$(APP_DATA)/models/$file.verified"
  export VELLUMKITE_LLAMA_BIN=$here/fakes/structuring-llama-completion
}

# settings KEY=VALUE...: creates the database with the product's migrations and these settings.
settings() {
  local here
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  mkdir -p "$(APP_CONFIG)"
  python3 - "$(APP_CONFIG)/vellumkite.db" "$here/../src/lib/migrations" "$@" <<'PY'
import glob, os, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
if not db.execute("select count(*) from sqlite_master where name='settings'").fetchone()[0]:
    # Applied and recorded the way the host's bridge does it, so it finds them done.
    db.execute("create table vellumkite_migrations (version integer primary key,"
               " description text not null, applied_at text not null)")
    for path in sorted(glob.glob(os.path.join(sys.argv[2], "*.sql"))):
        db.executescript(open(path).read())
        version = int(os.path.basename(path).split("_")[0])
        db.execute("insert into vellumkite_migrations values (?, ?, 'e2e')", (version, path))
for pair in sys.argv[3:]:
    key, value = pair.split("=", 1)
    db.execute("insert or replace into settings(key, value) values (?, ?)", (key, value))
db.commit()
PY
}

# sql QUERY: runs a query on the app's database and prints the rows, one per line.
sql() {
  python3 - "$(APP_CONFIG)/vellumkite.db" "$1" <<'PY'
import sqlite3, sys
for row in sqlite3.connect(sys.argv[1]).execute(sys.argv[2]):
    print("|".join("" if v is None else str(v) for v in row))
PY
}

# show_screen TITLE LINE: a window covering the display shows a heading and one line of text,
# for captures to read.
show_screen() {
  convert -size 1280x800 xc:white -font DejaVu-Sans -fill black \
    -pointsize 40 -annotate +120+160 "$1" \
    -pointsize 26 -annotate +120+230 "$2" "$APP_WORK/screen.png"
  display -geometry +0+0 "$APP_WORK/screen.png" &
  VIEWER_PID=$!
  for _ in $(seq 50); do xdotool search --onlyvisible --name ImageMagick >/dev/null 2>&1 && break; sleep 0.2; done
}

# capture_by_shortcut [X2 Y2]: the capture shortcut, then a drag from 100,110 over the
# screen's text to X2,Y2 (default 800,300).
capture_by_shortcut() {
  xdotool mousemove 300 300
  xdotool key ctrl+shift+g
  wait_for_window 'Vellumkite capture' >/dev/null || fail "the shortcut did not open the overlay"
  wait_for_log 'command get_screenshot ok' || fail "the overlay never fetched the screenshot"
  sleep 1
  xdotool mousemove 100 110 mousedown 1 mousemove 400 200 mousemove "${1:-800}" "${2:-300}" mouseup 1
}

# Documents window helpers.
# choose_file WINDOW PATH: Ctrl+O in the window, then the path typed into the GTK dialog.
choose_file() {
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  xdotool key ctrl+o
  local dialog
  dialog=$(wait_for_window_matching '^Select File$' 20) || fail "Ctrl+O opened no file dialog"
  xdotool windowactivate --sync "$dialog" 2>/dev/null || true
  sleep 0.5
  xdotool key ctrl+l
  sleep 0.3
  xdotool type --delay 20 "$2"
  sleep 0.3
  xdotool key Return
}

wait_for_window_matching() {
  local deadline=$((SECONDS + ${2:-20})) found=
  while [ $SECONDS -lt $deadline ]; do
    found=$({ xdotool search --onlyvisible --name "$1" 2>/dev/null || true; } | head -1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.2
  done
  return 1
}

# run_read ARGS...: `vellumkite read` with the check's folders (start_app sets APP_EXE).
run_read() {
  timeout 60 env XDG_CONFIG_HOME=$APP_WORK/config XDG_DATA_HOME=$APP_WORK/data XDG_CACHE_HOME=$APP_WORK/cache \
    HOME=$APP_WORK/home TMPDIR=$APP_WORK/tmp NO_AT_BRIDGE=1 "$APP_EXE" read "$@"
}
