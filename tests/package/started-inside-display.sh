#!/usr/bin/env bash
# The program from the unpacked package, started in a session that says it is Wayland: it
# runs from its installed layout, and the settings page names the capture commands to bind in
# the desktop's keyboard settings.
set -euo pipefail
source "$(dirname "$0")/../e2e/lib/app.sh"

settings onboarded=true
start_tray
XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-vellumkite-test start_app "$1"
wait_for_log 'command set_shortcuts ok' || fail "the installed program's engine page never started"
tray_choose 6 # Settings…
main=$(wait_for_window Vellumkite) || fail "Settings… opened no main window"
wait_for_window_text "$main" 'capture.{1,4}collect' || fail "the settings page names no capture command to bind"
stop_app
echo "ok: the installed program starts and names the commands a Wayland session binds"
