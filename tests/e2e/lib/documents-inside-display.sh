#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"

model_ready
settings onboarded=true defaultFormat=markdown
printf '# Packing list\n\n- Tent\n- Stove\n\nBring *dry* matches.\n' >"$APP_WORK/trip.md"
printf 'Quarterly notes\n\nSales grew in the north.\n' >"$APP_WORK/notes.txt"
printf 'PK\003\004not really a deck' >"$APP_WORK/deck.pptx"

start_tray
start_app "$1"
wait_for_log 'command set_shortcuts ok' || fail "the engine page never registered the shortcuts"
echo -n "before" | xclip -selection clipboard -i

tray_choose 4   # Open Document…
docs=$(wait_for_window 'Vellumkite Documents') || fail "Open Document… opened no documents window"
wait_for_window_text "$docs" "Drop a document" || fail "the documents window shows no drop area"
wait_for_window_text "$docs" "Choose a ?file" || fail "the documents window has no chooser button"

choose_file "$docs" "$APP_WORK/trip.md"
clip=$(clipboard_after before)
[ "$clip" = "$(printf '# Packing list\n\n- Tent\n- Stove\n\nBring dry matches.')" ] || fail "the document was not copied as Markdown: $clip"
[ "$(sql "select kind, source_name, format from captures")" = "document|trip.md|markdown" ] ||
  fail "no document entry was saved: $(sql 'select kind, source_name, format from captures')"
wait_for_window_text "$docs" "Copied as Markdown" || fail "the window does not say it copied"
wait_for_window_text "$docs" "7 words" || fail "the window shows no summary line"

# Another file from the done view: a refused kind.
choose_file "$docs" "$APP_WORK/deck.pptx"
wait_for_window_text "$docs" "be opened" || fail "a broken PowerPoint file was not refused"
wait_for_window_text "$docs" "looks damaged" || fail "the refusal has no message"
[ "$(sql "select count(*) from captures")" = 1 ] || fail "a refused file was saved"

tray_choose -1  # Quit Vellumkite
wait_for_exit 20

# The command-line reader, with the same folders and the stand-in model.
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
grep -q "This file couldn't be opened" "$APP_WORK/read.err" || fail "the refusal was not printed: $(cat "$APP_WORK/read.err")"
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
