#!/usr/bin/env bash
# A capture with the company cleaner chosen: the result panel makes the company's names
# generic, masks its e-mail address and runs the rewriting step before it copies, so the
# clipboard holds only the cleaned text.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/lib/company-cleaning-inside-display.sh" "$1"
