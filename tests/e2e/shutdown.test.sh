#!/usr/bin/env bash
# The inference program ends with the host: a capture leaves a slow stand-in running, and
# Quit from the tray, SIGTERM, and a kill -9 of the host each take it with them. The
# prompt file the killed host left behind is removed when the next host starts.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/lib/shutdown-inside-display.sh" "$1"
