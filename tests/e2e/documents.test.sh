#!/usr/bin/env bash
# The documents window with the real executable: a Markdown file chosen through the GTK
# file dialog is read, lands in the timeline as a document entry and on the clipboard;
# a broken archive shows its message. Then `vellumkite read` prints a text file's text, and
# says how to get a display when it has none.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/lib/documents-inside-display.sh" "$1"
