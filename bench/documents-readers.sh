#!/usr/bin/env bash
# Benchmark of the Word, PowerPoint and PDF readers (see bench/documents-readers.ts):
# a 100-page text PDF, scanned PDFs at 150 and 300 dpi read through `vellumkite ocr`,
# a 50 MB .docx and an archive whose sizes lie. Arguments go to the script
# (--pages N for the scanned PDFs, --only text,scanned,docx,zip).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/ocr_bin.sh
source "$here/ocr_bin.sh"
cd "$here/../ui"
exec npx vite-node ../bench/documents-readers.ts "$@"
