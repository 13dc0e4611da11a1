#!/usr/bin/env bash
# The settings page against the real host: a capture shortcut recorded with the keyboard is
# registered at once (pressing it opens the overlay, the old one no longer does) and
# stored, and Shift pressed before Alt is no Command key; the start-at-login switch adds and
# removes the autostart entry.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/lib/settings-inside-display.sh" "$1"
