#!/usr/bin/env bash
# Character error rate of `vellumkite ocr` on rendered screenshots of UI text with known
# ground truth (bench/ui_screens.py), with the tesseract command-line program's rate on
# the same pictures for comparison when it is installed. See bench/cer.py for how lines
# are paired and counted.
# Usage: bench/ocr-accuracy.sh   Environment: VELLUMKITE_BIN to pick the executable.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/ocr_bin.sh
source "$here/ocr_bin.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/ui_screens.py" "$work" >/dev/null
have_tesseract=$(command -v tesseract >/dev/null && echo yes || echo no)

printf '%-20s %8s %14s %14s\n' screen chars "vellumkite CER" "tesseract CER"
vk_errors=0; ts_errors=0; total=0
for truth in "$work"/*.txt; do
  name=$(basename "$truth" .txt)
  "$VK_OCR" ocr "$work/$name.png" >"$work/$name.vk.json"
  read -r errors chars cer < <(python3 "$here/cer.py" "$truth" "$work/$name.vk.json")
  vk_errors=$((vk_errors + errors)); total=$((total + chars))
  ts_cer=-
  if [ "$have_tesseract" = yes ]; then
    tesseract "$work/$name.png" - 2>/dev/null >"$work/$name.ts.txt"
    read -r errors _ ts_cer < <(python3 "$here/cer.py" "$truth" "$work/$name.ts.txt")
    ts_errors=$((ts_errors + errors))
  fi
  printf '%-20s %8s %14s %14s\n' "$name" "$chars" "$cer" "$ts_cer"
done
overall() { awk -v e="$1" -v c="$total" 'BEGIN { printf "%.4f", e / c }'; }
ts_total=-
[ "$have_tesseract" = yes ] && ts_total=$(overall "$ts_errors")
printf '%-20s %8s %14s %14s\n' overall "$total" "$(overall "$vk_errors")" "$ts_total"
