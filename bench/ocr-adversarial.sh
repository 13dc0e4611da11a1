#!/usr/bin/env bash
# Time and peak memory of `vellumkite ocr` on pictures that hold no text but are hard on a
# recogniser (checkerboards, noise, dots, glyph-sized marks; see adversarial_pictures.py),
# made at run time just under the pixel limit, and on two pictures over it (a small file
# declaring 11000 x 11000 pixels, and a bare header) that must be refused at once.
# Usage: bench/ocr-adversarial.sh [--size WxH] [--only NAME,...] [--timeout SECONDS]
# Environment: VELLUMKITE_BIN to pick the executable. Needs python3 and GNU time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/ocr_bin.sh
source "$here/ocr_bin.sh"
size=6320x6320  # 39.9 million pixels
only=""
limit=300
while [ $# -gt 0 ]; do
  case $1 in
    --size) size=$2; shift 2 ;;
    --only) only=${2//,/ }; shift 2 ;;
    --timeout) limit=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is needed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "vellumkite: $VK_OCR"
echo "pictures: ${size/x/ x } pixels, 8-bit grey; $(nproc) cores; timeout ${limit} s"
# shellcheck disable=SC2086
python3 "$here/adversarial_pictures.py" "${size%x*}" "${size#*x}" "$work" $only >/dev/null
mkdir "$work/over"
if [ -z "$only" ]; then
  python3 "$here/adversarial_pictures.py" 11000 11000 "$work/over" checker1 >/dev/null
  mv "$work/over/checker1.png" "$work/over-11000-checker1.png"
  # Signature and header only: 11000 x 11000 declared, no pixel data at all.
  python3 - "$work/over-11000-header.png" <<'EOF'
import struct, sys, zlib
header = b"IHDR" + struct.pack(">IIBBBBB", 11000, 11000, 8, 0, 0, 0, 0)
with open(sys.argv[1], "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + header
              + struct.pack(">I", zlib.crc32(header)))
EOF
fi

printf '%-22s %10s %5s %8s %8s %11s  %s\n' picture file exit wall-s cpu-s "max RSS MB" outcome
for picture in "$work"/*.png; do
  name=$(basename "$picture" .png)
  set +e
  timeout "$limit" /usr/bin/time -v -o "$work/time" "$VK_OCR" ocr "$picture" \
    >"$work/out" 2>"$work/err"
  code=$?
  set -e
  if [ "$code" -eq 124 ]; then
    outcome="timed out after ${limit} s"
    seconds="-"
    cpu="-"
    rss="-"
  else
    seconds=$(awk -F': ' '/Elapsed \(wall clock\)/ {
      n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s }' "$work/time")
    cpu=$(awk -F': ' '/User time|System time/ { s += $2 } END { printf "%.2f", s }' "$work/time")
    rss=$(awk -F': ' '/Maximum resident set size/ { printf "%.0f", $2 / 1024 }' "$work/time")
    if [ "$code" -eq 0 ]; then
      outcome="$(python3 -c 'import json,sys; print(len(json.load(sys.stdin)["lines"]), "lines")' <"$work/out")"
    else
      outcome=$(grep -v '^Command exited with' "$work/err" | head -n1)
    fi
  fi
  printf '%-22s %9sK %5s %8s %8s %11s  %s\n' "$name" "$(( $(stat -c %s "$picture") / 1024 ))" \
    "$code" "$seconds" "$cpu" "$rss" "$outcome"
done
