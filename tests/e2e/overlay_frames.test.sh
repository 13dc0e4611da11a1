#!/usr/bin/env bash
# What the screen shows after the capture shortcut, read from its pixels frame by frame,
# with a compositor (as on a desktop) and without one: the earlier screen, then the frozen
# picture dimmed, and never anything else in between (no blank, no black, no frame of the
# picture dimmed twice), also once the overlay's page has loaded over it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/lib/overlay-frames-inside-display.sh" "$1"
