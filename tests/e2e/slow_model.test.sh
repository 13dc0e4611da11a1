#!/usr/bin/env bash
# A capture whose model run is as slow as a real model on a CPU: the host must still be
# running well after the result panel opened, when the page engine's idle clean-up has run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/lib/slow-model-inside-display.sh" "$1"
