#!/usr/bin/env bash
# Files that cost far more than their size, read by `vellumkite read` in the web view, where
# the reading engine differs from the one the unit tests run in: each is read or refused in
# seconds, with the refusal a user is meant to see.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/lib/documents-hostile-inside-display.sh" "$1"
