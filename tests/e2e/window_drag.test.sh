#!/usr/bin/env bash
# Frameless windows move by the areas their pages mark: dragging the result panel by its
# title moves it with the pointer; a drag that starts elsewhere in it does not, and its
# buttons still work afterwards.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/lib/window-drag-inside-display.sh" "$1"
