#!/usr/bin/env bash
# Copy at once, then check the layout, on a real X server with a slow stand-in model: the
# draft is on the clipboard before the model answers and the checked layout replaces it
# after; a copy made by another program meanwhile is never overwritten; turned off, the
# copy waits for the model; without a model the draft alone is copied.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/lib/copy-at-once-inside-display.sh" "$1"
