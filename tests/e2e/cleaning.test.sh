#!/usr/bin/env bash
# A capture with a cleaner chosen: the overlay leaves the copy to the result panel, which
# cleans first, so the clipboard never holds the e-mail address, only its labelled blank.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/lib/cleaning-inside-display.sh" "$1"
