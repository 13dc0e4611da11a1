#!/usr/bin/env bash
# A capture with the configuration folder's disk full: the text is copied all the same,
# the overlay says it could not be kept, no panel opens and nothing half-written is left.
# Needs root to mount a small file system (CI runs as root); skipped otherwise.
set -euo pipefail
[ "$(id -u)" = 0 ] || { echo "skipped: mounting a small file system needs root"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/lib/full-disk-inside-display.sh" "$1"
