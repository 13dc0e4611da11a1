#!/usr/bin/env bash
# The documents window under a window manager (Openbox, which gives no window the keyboard
# once a dialog closes): after a file was chosen and read, Ctrl+O opens the chooser again
# without a click on the window first.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/lib/documents-keyboard-inside-display.sh" "$1"
