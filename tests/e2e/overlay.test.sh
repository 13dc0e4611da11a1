#!/usr/bin/env bash
# The overlay covers exactly the captured display, takes the keyboard while the shortcut
# keys are still held, and Escape closes it and releases the frozen picture.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1600x900x24 -noreset" "$here/lib/overlay-inside-display.sh" "$1"
