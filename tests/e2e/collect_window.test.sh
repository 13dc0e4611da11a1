#!/usr/bin/env bash
# The collect window is left out of the frozen picture: an area dragged over the place where
# it stands reads the text under it, not the window itself; the window comes back once the
# overlay has gone, and its header moves it with the pointer.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/lib/collect-window-inside-display.sh" "$1"
