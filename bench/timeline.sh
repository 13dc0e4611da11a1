#!/usr/bin/env bash
# Benchmark of the Captures page with 10,000 stored entries of 200 words:
#   (a) the captures store's search alone: bench/store.sh, whole entries against the
#       timeline's list items, in the UI's store on sql.js and through the host's SQL bridge;
#   (b) the page in the real webview under Xvfb: from the route change (Settings to
#       Captures) to the first list on the screen, and from one search keystroke to the
#       updated list on the screen, as the page logs them (VELLUMKITE_LOG=debug), with the
#       time the store took through the bridge for each load.
# Needs a configured build folder ($VELLUMKITE_BUILD, else build/) and the UI's npm
# packages; ROUNDS sets how many route changes are timed (default 10).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELLUMKITE_BUILD:-$root/build}

echo "== (a) the captures store's search"
"$root/bench/store.sh"

echo "== (b) the Captures page in the webview, 10,000 entries of 200 words"
cmake --build "$build" --target vellumkite >&2
xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$root/bench/timeline-webview.sh" "$build/vellumkite"
