#!/usr/bin/env bash
# The Captures page with the real executable: stored entries show under their days in the
# main window, a search narrows them, Ctrl+C puts the selected one on the clipboard, and
# Delete with Undo takes it away and brings it back under its old id.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/lib/timeline-inside-display.sh" "$1"
