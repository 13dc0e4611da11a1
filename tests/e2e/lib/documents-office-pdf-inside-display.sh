#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"
APP_EXE=$1
mkdir -p "$APP_WORK/home" "$APP_WORK/tmp"

model_ready
settings onboarded=true defaultFormat=plain
# The scanned page: print-size text drawn at 150 dots per inch on a letter-wide strip.
convert -size 1275x700 xc:white -font DejaVu-Sans -fill black -density 150 -pointsize 16 \
  -annotate +150+150 "Invoice 2291" -pointsize 11 \
  -annotate +150+250 "Paid in full on Monday by bank transfer." \
  -annotate +150+300 "Thank you for your order." -depth 8 "gray:$APP_WORK/scan.raw"
python3 "$(dirname "$0")/make_documents.py" "$APP_WORK" "$APP_WORK/scan.raw" 1275 700 150

# read_ok FILE EXPECTED: `vellumkite read` prints exactly the expected text.
read_ok() {
  local code=0
  run_read "$APP_WORK/$1" >"$APP_WORK/read.out" 2>"$APP_WORK/read.err" || code=$?
  [ "$code" -eq 0 ] || fail "vellumkite read $1 exited with $code: $(cat "$APP_WORK/read.err")"
  [ "$(cat "$APP_WORK/read.out")" = "$2" ] || fail "vellumkite read $1 printed: $(cat "$APP_WORK/read.out")"
}

read_ok letter.docx "$(printf 'Packing list\n\n1. Tent\n2. Stove\n\nBring dry matches.')"
grep -q 'Taken from the file' "$APP_WORK/read.err" || fail "a Word file ran the model: $(cat "$APP_WORK/read.err")"
read_ok deck.pptx "$(printf 'Launch plan\n\n- Pick a date\n- Book the hall\n\nBudget\n\n- Hall rental\n- Catering')"
read_ok text.pdf "$(printf 'Quarterly report\n\nSales grew in the north. Costs stayed flat.')"
grep -q 'Reading page 1 of 1' "$APP_WORK/read.err" || fail "no reading progress for a PDF: $(cat "$APP_WORK/read.err")"
read_ok scan.pdf "$(printf 'Invoice 2291\n\nPaid in full on Monday by bank transfer. Thank you for your order.')"

start_tray
start_app "$APP_EXE"
wait_for_log 'command set_shortcuts ok' || fail "the engine page never registered the shortcuts"
tray_choose 4   # Open Document…
docs=$(wait_for_window 'Vellumkite Documents') || fail "Open Document… opened no documents window"
wait_for_window_text "$docs" "Drop a document" || fail "the documents window shows no drop area"
choose_file "$docs" "$APP_WORK/scan.pdf"
wait_for_log 'command ocr_image ok' 60 || fail "the documents window never recognised the scanned page"
for _ in $(seq 100); do
  [ "$(sql "select count(*) from captures")" = 1 ] && break
  sleep 0.2
done
[ "$(sql "select kind, source_name from captures")" = "document|scan.pdf" ] ||
  fail "the scanned PDF was not saved: $(sql 'select kind, source_name from captures')"
grep -q 'Paid in full on Monday' <<<"$(sql "select plain_text from captures")" ||
  fail "the saved document lacks the page's text: $(sql 'select plain_text from captures')"
wait_for_window_text "$docs" "recognised from images" || fail "the summary does not count the recognised page"

tray_choose -1  # Quit Vellumkite
wait_for_exit 20
echo "ok: Word, PowerPoint, a text PDF and a scanned PDF read by vellumkite read; a scanned PDF through the window"
