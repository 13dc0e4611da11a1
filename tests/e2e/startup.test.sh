#!/usr/bin/env bash
# Starts the real executable under Xvfb with empty folders and checks that it shows no
# window, that its hidden engine page reaches the host through the bridge, and that it
# ends cleanly with exit code 0.
set -euo pipefail
exe=$1
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/lib/startup-inside-display.sh" "$exe"
