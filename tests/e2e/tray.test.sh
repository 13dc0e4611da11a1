#!/usr/bin/env bash
# The tray menu drives the application: "Open Vellumkite" and "Settings…" reuse one main
# window and switch its page, "Open Document…" opens the documents window, and
# "Quit Vellumkite" ends the process with exit code 0.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/lib/tray-inside-display.sh" "$1"
