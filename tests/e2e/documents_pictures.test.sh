#!/usr/bin/env bash
# Picture files as documents with the real executable: `vellumkite read` reads a PNG and a
# JPEG whose pixels are stored sideways with an EXIF orientation tag (decoded upright by the
# host, recognised, structured by the stand-in model), and refuses a damaged picture with
# the decoder's reason.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/lib/documents-pictures-inside-display.sh" "$1"
