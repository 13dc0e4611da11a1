#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"
APP_EXE=$1
mkdir -p "$APP_WORK/home" "$APP_WORK/tmp"

model_ready
settings onboarded=true defaultFormat=plain
convert -size 900x320 xc:white -font DejaVu-Sans -fill black -pointsize 34 \
  -annotate +60+80 "Invoice 2291" -pointsize 22 \
  -annotate +60+170 "Paid in full on Monday by bank transfer." \
  -annotate +60+220 "Thank you for your order." "$APP_WORK/screenshot.png"
# A photo taken with the camera turned: the pixels lie on their side and the EXIF tag
# (orientation 6) says to turn them a quarter clockwise for display.
convert "$APP_WORK/screenshot.png" -rotate -90 -quality 92 "$APP_WORK/photo.jpg"
python3 "$(dirname "$0")/exif_orientation.py" "$APP_WORK/photo.jpg" 6
[ "$(identify -format '%[orientation]' "$APP_WORK/photo.jpg")" = RightTop ] ||
  fail "the test JPEG carries no orientation tag"
# A PNG cut off after its header and some of its data.
head -c 300 "$APP_WORK/screenshot.png" >"$APP_WORK/damaged.png"

expected=$(printf 'Invoice 2291\n\nPaid in full on Monday by bank transfer. Thank you for your order.')
for file in screenshot.png photo.jpg; do
  code=0
  run_read "$APP_WORK/$file" >"$APP_WORK/read.out" 2>"$APP_WORK/read.err" || code=$?
  [ "$code" -eq 0 ] || fail "vellumkite read $file exited with $code: $(cat "$APP_WORK/read.err")"
  [ "$(cat "$APP_WORK/read.out")" = "$expected" ] || fail "vellumkite read $file printed: $(cat "$APP_WORK/read.out")"
done

code=0
run_read "$APP_WORK/damaged.png" >"$APP_WORK/read.out" 2>"$APP_WORK/read.err" || code=$?
[ "$code" -eq 1 ] || fail "a damaged picture exited with $code: $(cat "$APP_WORK/read.out")"
grep -q "^This picture can't be opened: ." "$APP_WORK/read.err" ||
  fail "a damaged picture was not refused with the decoder's reason: $(cat "$APP_WORK/read.err")"
echo "ok: a PNG and an EXIF-turned JPEG read by vellumkite read; a damaged picture refused"
