#!/usr/bin/env bash
# A capture in a Wayland session, from end to end: a headless sway session with XWayland,
# PipeWire and the desktop portal, run as an ordinary user the check makes (sway will not run
# as root). `vellumkite capture` starts the application, which pictures the screen through the
# portal and opens its overlay; a drag over known text puts it on the Wayland clipboard, and
# the portal's file is gone. A refusal recorded in the portal's permission store shows what
# happened and what to do; with the application running, `vellumkite capture --repeat` reads
# the same area again and copies it without any input event, and the collect window opens
# inside a display.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
if [ "$(id -u)" -ne 0 ]; then
  # Making the session's user needs root; `make test` runs as root or with sudo.
  exec sudo --preserve-env=PATH "$here/lib/wayland-session.sh" "$exe"
fi
exec "$here/lib/wayland-session.sh" "$exe"
