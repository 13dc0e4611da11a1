#!/usr/bin/env bash
# Word, PowerPoint and PDF files with the real executable: `vellumkite read` prints the
# text of a .docx, a .pptx, a PDF with a text layer and a PDF that is only a picture of
# text (rendered in the page by the bundled PDF library and its worker, then read by the
# host's recogniser); the scanned PDF chosen in the documents window lands in the timeline.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/lib/documents-office-pdf-inside-display.sh" "$1"
