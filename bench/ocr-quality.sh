#!/usr/bin/env bash
# Character error rate, line score and time of `vellumkite ocr` against the bare `tesseract`
# program (English, one thread) on the rendered screen corpus (tests/fixtures/ocr-corpus,
# made by tools/ocr-corpus), per picture and in total, with the targets checked. See bench/ocr_quality.py for how errors are counted.
# Usage: bench/ocr-quality.sh [--runs N] [--only NAME,...] [--show] [CORPUS_DIR]
# Environment: VELLUMKITE_BIN to pick the executable. Needs python3; tesseract (Debian
# tesseract-ocr) for the comparison.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/ocr_bin.sh
source "$here/ocr_bin.sh"
options=()
corpus="$here/../tests/fixtures/ocr-corpus"
while [ $# -gt 0 ]; do
  case $1 in
    --runs | --only) options+=("$1" "$2"); shift 2 ;;
    --show) options+=("$1"); shift ;;
    *) corpus=$1; shift ;;
  esac
done
echo "vellumkite: $VK_OCR"
command -v tesseract >/dev/null && echo "tesseract:  $(tesseract --version 2>&1 | head -n1), $(nproc) cores"
exec python3 "$here/ocr_quality.py" "${options[@]}" "$VK_OCR" "$corpus"
