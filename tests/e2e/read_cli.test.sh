#!/usr/bin/env bash
# `vellumkite read` under hostile conditions: a document's control characters never reach
# a terminal raw (but a pipe gets the text as read), a long document is refused without
# --long, and a web process killed in the middle of a reading ends the run with exit code 1
# and a reason instead of a wait for ever.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/lib/read-cli-inside-display.sh" "$1"
