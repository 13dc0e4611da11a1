#!/usr/bin/env bash
# A capture shortcut that another X client already holds is reported, not lost: the main
# window opens at the settings page with the banner naming the shortcut.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/lib/conflict-inside-display.sh" "$1"
