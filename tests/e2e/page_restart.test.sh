#!/usr/bin/env bash
# A window whose web process is killed: its page is loaded again and says so once, and
# what was saved before is still there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/lib/page-restart-inside-display.sh" "$1"
