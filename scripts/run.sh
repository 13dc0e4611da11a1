#!/usr/bin/env bash
# Starts Vellumkite on the current display.
set -euo pipefail
exe=${1:-build/vellumkite}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No graphical display is available (DISPLAY is not set); to run Vellumkite without one, start it under Xvfb with: xvfb-run -a make run" >&2
  exit 1
fi
exec "$exe"
