#!/usr/bin/env bash
# One instance per session, on a private session bus: a second start hands over to the
# running instance (no second process or tray icon) and brings its main window to the front;
# `vellumkite capture` starts a capture there, or starts the instance and then captures;
# `read`, `ocr` and `model` run on their own.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/lib/single-instance-inside-display.sh" "$1"
