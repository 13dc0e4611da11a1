#!/usr/bin/env bash
# A file dragged from another program and dropped on the documents window is read, saved
# and copied, as a chosen one is.
set -euo pipefail
exe=$1
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/lib/documents-drop-inside-display.sh" "$exe"
