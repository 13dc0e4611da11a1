#!/usr/bin/env bash
# A database the application cannot use is reported, never changed: with a file of random
# bytes, or one that a newer release migrated, the main window opens naming the problem and
# the file's path, no shortcut is registered, and the file keeps every byte.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/lib/database-inside-display.sh" "$1"
