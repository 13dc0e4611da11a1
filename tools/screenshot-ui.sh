#!/usr/bin/env bash
# Renders the main window and the shared-component gallery in the light and dark themes
# with a headless Chromium, for looking over the user interface by eye.
#
#   tools/screenshot-ui.sh [output-folder]      (default: build/screenshots)
#   ONLY="main-timeline gallery" tools/screenshot-ui.sh     (just those shots)
#
# Needs Chromium (set CHROMIUM to its path if it is not on PATH) and the UI's npm
# dependencies. The pages run without the host, so host commands fail the way they do
# in any browser.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$repo/build/screenshots}"
browser="${CHROMIUM:-$(command -v chromium || command -v chromium-browser || command -v google-chrome || true)}"
if [[ -z "$browser" ]]; then
  echo "screenshot-ui: no Chromium found; install it or set CHROMIUM" >&2
  exit 1
fi

work="$(mktemp -d)"
server_pid=""
cleanup() {
  if [[ -n "$server_pid" ]]; then kill "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$out"
cd "$repo/ui"
vite="$repo/ui/node_modules/.bin/vite"
VELLUMKITE_GALLERY_OUT="$work/site" "$vite" build --config gallery/vite.config.ts --logLevel warn

port="${SCREENSHOT_PORT:-4791}"
VELLUMKITE_GALLERY_OUT="$work/site" "$vite" preview --config gallery/vite.config.ts \
  --host 127.0.0.1 --port "$port" --strictPort >"$work/preview.log" 2>&1 &
server_pid=$!
base="http://127.0.0.1:$port"
for _ in $(seq 1 100); do
  if curl -fsS "$base/index.html" >/dev/null 2>&1; then break; fi
  sleep 0.1
done
curl -fsS "$base/index.html" >/dev/null || { cat "$work/preview.log" >&2; exit 1; }

# name|window size|address. The product page runs without a host here, so it shows what
# a page does when the host is out of reach; the "shell" shots render the same main window
# from the gallery entry with a capture shortcut standing in for the settings.
shell="$base/gallery/index.html?shell"
shots=(
  "main-no-host|1000,680|$base/index.html#/main/timeline"
  "main-timeline|1000,680|$shell=timeline"
  "main-timeline-error|1000,680|$shell=timeline%3Ferror%3DScreen%2520capture%2520failed%253A%2520the%2520display%2520went%2520away"
  "main-settings-error|1000,680|$shell=settings%3Ferror%3DCtrl%252BShift%252BG%2520couldn't%2520be%2520registered%252C%2520probably%2520because%2520another%2520app%2520uses%2520it.%2520Choose%2520a%2520different%2520shortcut%2520below."
  "main-feedback|1000,680|$shell=feedback"
  "main-minimum|760,520|$shell=timeline%3Ferror%3DNo%2520display%2520found&accel=Control%2BShift%2BAlt%2BG"
  "main-welcome|1000,680|$shell=welcome"
  "documents-interim|440,580|$base/index.html#/documents"
  "panel-copied|420,540|$base/gallery/index.html?panel=copied"
  "panel-refused|420,540|$base/gallery/index.html?panel=refused"
  "panel-markdown|420,540|$base/gallery/index.html?panel=markdown"
  "panel-rich|420,540|$base/gallery/index.html?panel=rich"
  "panel-visual|420,540|$base/gallery/index.html?panel=visual"
  "panel-cleaned|420,540|$base/gallery/index.html?panel=cleaned"
  "panel-popover|420,540|$base/gallery/index.html?panel=popover"
  "panel-cleaning|420,540|$base/gallery/index.html?panel=cleaning"
  "panel-failed|420,540|$base/gallery/index.html?panel=failed"
  "panel-unavailable|420,540|$base/gallery/index.html?panel=unavailable"
  "welcome-missing|1000,680|$base/gallery/index.html?welcome=missing"
  "welcome-downloading|1000,680|$base/gallery/index.html?welcome=downloading"
  "welcome-verifying|1000,680|$base/gallery/index.html?welcome=verifying"
  "welcome-failed|1000,680|$base/gallery/index.html?welcome=failed"
  "welcome-ready|1000,680|$base/gallery/index.html?welcome=ready"
  "welcome-done|1000,680|$base/gallery/index.html?welcome=done"
  "welcome-minimum|760,520|$base/gallery/index.html?welcome=downloading"
  "gallery|1000,1720|$base/gallery/index.html"
  "gallery-macos|1000,1720|$base/gallery/index.html?os=macos"
  "gallery-sheet|1000,680|$base/gallery/index.html#sheet"
)

for theme in light dark; do
  scheme=1
  [[ "$theme" == dark ]] && scheme=0
  for shot in "${shots[@]}"; do
    IFS='|' read -r name size url <<<"$shot"
    if [[ -n "${ONLY:-}" && " $ONLY " != *" $name "* ]]; then continue; fi
    "$browser" --headless --no-sandbox --disable-gpu --disable-background-networking \
      --disable-component-update --disable-sync --no-first-run --hide-scrollbars \
      --user-data-dir="$work/profile" --blink-settings="preferredColorScheme=$scheme" \
      --virtual-time-budget=4000 --window-size="$size" \
      --screenshot="$out/$name-$theme.png" "$url" >/dev/null 2>&1
    echo "$out/$name-$theme.png"
  done
done
