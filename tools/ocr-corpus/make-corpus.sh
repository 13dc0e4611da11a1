#!/usr/bin/env bash
# Regenerates the OCR fixture corpus in tests/fixtures/ocr-corpus: a PNG and its ground
# truth for every screen in tools/ocr-corpus/cases.py and screens.py, plus the folder's README.
#
#   tools/ocr-corpus/make-corpus.sh                 (every case)
#   tools/ocr-corpus/make-corpus.sh --only inbox    (just those cases; README untouched)
#   tools/ocr-corpus/make-corpus.sh --keep-html DIR (also keep the rendered pages)
#
# Run by hand after changing a case; the outputs are committed and CI only reads them.
# Needs Chromium (set CHROMIUM to its path if it is not on PATH), Python 3 and the fonts
# DejaVu Sans, DejaVu Sans Mono and Liberation Sans (Debian: fonts-dejavu-core,
# fonts-liberation).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"

for family in "DejaVu Sans" "DejaVu Sans Mono" "Liberation Sans"; do
  found="$(fc-match -f '%{family[0]}' "$family" 2>/dev/null || true)"
  if [[ "$found" != "$family" ]]; then
    echo "make-corpus: font '$family' is not installed (fontconfig offers '$found')" >&2
    exit 1
  fi
done

exec python3 -B "$here/generate.py" "$repo/tests/fixtures/ocr-corpus" "$@"
