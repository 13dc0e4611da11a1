#!/usr/bin/env bash
# One capture from end to end on a real X server: the shortcut freezes the screen, a drag
# over known text puts the structured text on the clipboard, stores the entry (no pixels,
# no region file) and opens the result panel; "Capture Same Area Again" repeats it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/lib/capture-inside-display.sh" "$1"
