#!/usr/bin/env bash
# A collect session with the real executable: the collect shortcut opens the collect window
# and the overlay, three areas arrive in order as one stored session, moving and removing
# an area rewrite that same entry, Copy all puts the joined text on the clipboard, and the
# Captures page lists the one session entry.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/lib/collect-inside-display.sh" "$1"
