#!/usr/bin/env bash
# A new capture started while an overlay is open ("Try again" on the overlay's error card,
# or the capture shortcut pressed again) freezes the screen without the old overlay on it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/lib/recapture-inside-display.sh" "$1"
