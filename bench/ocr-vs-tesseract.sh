#!/usr/bin/env bash
# Speed of `vellumkite ocr` against the `tesseract` command-line program on the same
# rendered screenshots of ordinary UI text (800x600 and 1920x1080). Prints the median wall
# time of each and the ratio of medians (vellumkite / tesseract; below 1 means faster).
# Usage: bench/ocr-vs-tesseract.sh [RUNS]   (default 11 runs each, after one warm-up)
# Environment: VELLUMKITE_BIN to pick the executable. Needs tesseract (Debian tesseract-ocr),
# ImageMagick and python3.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runs=${1:-11}
# shellcheck source=bench/ocr_bin.sh
source "$here/ocr_bin.sh"
command -v tesseract >/dev/null || { echo "The tesseract program is missing: install tesseract-ocr." >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/ui_screens.py" "$work" >/dev/null

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
time_runs() {  # time_runs FILE command...
  local out=$1 start
  shift
  "$@" >/dev/null 2>&1  # warm-up: file cache, language data
  : >"$out"
  for ((i = 0; i < runs; i++)); do
    start=$(now_ms)
    "$@" >/dev/null 2>&1
    echo $(( $(now_ms) - start )) >>"$out"
  done
}

echo "vellumkite: $VK_OCR"
echo "tesseract:  $(tesseract --version 2>&1 | head -n1), $(nproc) cores, $runs runs each"
printf '%-18s %12s %12s %18s %8s %14s\n' screen "vellumkite" "tesseract" "tesseract OMP=1" ratio "ratio OMP=1"
for name in settings-800x600 editor-1920x1080; do
  png="$work/$name.png"
  time_runs "$work/vk.txt" "$VK_OCR" ocr "$png"
  time_runs "$work/ts.txt" tesseract "$png" -
  time_runs "$work/ts1.txt" env OMP_THREAD_LIMIT=1 tesseract "$png" -
  vk=$(median <"$work/vk.txt")
  ts=$(median <"$work/ts.txt")
  ts1=$(median <"$work/ts1.txt")
  printf '%-18s %10s ms %10s ms %16s ms %8.2f %14.2f\n' "$name" "$vk" "$ts" "$ts1" \
    "$(awk -v a="$vk" -v b="$ts" 'BEGIN { print a / b }')" \
    "$(awk -v a="$vk" -v b="$ts1" 'BEGIN { print a / b }')"
done
