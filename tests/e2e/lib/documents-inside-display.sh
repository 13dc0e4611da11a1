#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"

model_ready
settings onboarded=true defaultFormat=markdown
printf '# Packing list\n\n- Tent\n- Stove\n\nBring *dry* matches.\n' >"$APP_WORK/trip.md"
printf 'Quarterly notes\n\nSales grew in the north.\n' >"$APP_WORK/notes.txt"
printf 'PK\003\004not really a deck' >"$APP_WORK/deck.pptx"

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

start_tray
start_app "$1"
wait_for_log 'command set_shortcuts ok' || fail "the engine page never registered the shortcuts"
echo -n "before" | xclip -selection clipboard -i

tray_choose 4   # Open Document…
docs=$(wait_for_window 'Vellumkite Documents') || fail "Open Document… opened no documents window"
wait_for_window_text "$docs" "Drop a document" || fail "the documents window shows no drop area"
wait_for_window_text "$docs" "Choose a ?file" || fail "the documents window has no chooser button"

choose_file "$docs" "$APP_WORK/trip.md"
clip=before
for _ in $(seq 150); do
  clip=$(xclip -selection clipboard -o 2>/dev/null || true)
  [ "$clip" != before ] && break
  sleep 0.2
done
[ "$clip" = "$(printf '# Packing list\n\n- Tent\n- Stove\n\nBring dry matches.')" ] || fail "the document was not copied as Markdown: $clip"
[ "$(sql "select kind, source_name, format from captures")" = "document|trip.md|markdown" ] ||
  fail "no document entry was saved: $(sql 'select kind, source_name, format from captures')"
wait_for_window_text "$docs" "Copied as Markdown" || fail "the window does not say it copied"
wait_for_window_text "$docs" "7 words" || fail "the window shows no summary line"

# Another file from the done view: a refused kind.
choose_file "$docs" "$APP_WORK/deck.pptx"
wait_for_window_text "$docs" "read this kind of file" || fail "a PowerPoint file was not refused"
wait_for_window_text "$docs" "available in this version yet" || fail "the refusal has no message"
[ "$(sql "select count(*) from captures")" = 1 ] || fail "a refused file was saved"

tray_choose -1  # Quit Vellumkite
wait_for_exit 20

# The command-line reader, with the same folders and the stand-in model.
run_read() {
  timeout 60 env XDG_CONFIG_HOME=$APP_WORK/config XDG_DATA_HOME=$APP_WORK/data XDG_CACHE_HOME=$APP_WORK/cache \
    HOME=$APP_WORK/home TMPDIR=$APP_WORK/tmp NO_AT_BRIDGE=1 "$APP_EXE" read "$@"
}
# (Output goes to files: a command substitution would run the cleanup trap in its subshell.)
code=0
run_read "$APP_WORK/notes.txt" >"$APP_WORK/read.out" 2>"$APP_WORK/read.err" || code=$?
[ "$code" -eq 0 ] || fail "vellumkite read exited with $code: $(cat "$APP_WORK/read.err")"
out=$(cat "$APP_WORK/read.out")
[ "$out" = "$(printf 'Quarterly notes\n\nSales grew in the north.')" ] || fail "vellumkite read printed: $out"
grep -q 'part 1 of 1' "$APP_WORK/read.err" || fail "vellumkite read reported no progress: $(cat "$APP_WORK/read.err")"

run_read "$APP_WORK/notes.txt" --format markdown >"$APP_WORK/read.out" 2>/dev/null || fail "vellumkite read --format markdown failed"
out=$(cat "$APP_WORK/read.out")
[ "$out" = "$(printf '# Quarterly notes\n\nSales grew in the north.')" ] || fail "vellumkite read --format markdown printed: $out"

code=0
run_read "$APP_WORK/deck.pptx" >"$APP_WORK/read.out" 2>"$APP_WORK/read.err" || code=$?
[ "$code" -eq 1 ] || fail "a refused file exited with $code"
grep -q "Can't read this kind of file" "$APP_WORK/read.err" || fail "the refusal was not printed: $(cat "$APP_WORK/read.err")"
[ ! -s "$APP_WORK/read.out" ] || fail "a refusal printed on standard output"

code=0
timeout 60 env -u DISPLAY "$APP_EXE" read "$APP_WORK/notes.txt" >/dev/null 2>"$APP_WORK/read.err" || code=$?
[ "$code" -eq 1 ] || fail "without a display vellumkite read exited with $code"
grep -q 'xvfb-run' "$APP_WORK/read.err" || fail "without a display: $(cat "$APP_WORK/read.err")"

rm -rf "$(APP_DATA)/models"
code=0
run_read "$APP_WORK/notes.txt" >/dev/null 2>"$APP_WORK/read.err" || code=$?
[ "$code" -eq 1 ] || fail "without the model vellumkite read exited with $code"
grep -q 'needs its reading model' "$APP_WORK/read.err" || fail "without the model: $(cat "$APP_WORK/read.err")"
echo "ok: a Markdown file read through the documents window, and vellumkite read"
