#!/usr/bin/env bash
# The program from the unpacked package, started in a session that says it is Wayland: it
# runs from its installed layout, and the main window says what such a session keeps from it.
set -euo pipefail
source "$(dirname "$0")/../e2e/lib/app.sh"

settings onboarded=true
start_tray
XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-vellumkite-test start_app "$1"
wait_for_log 'command set_shortcuts ok' || fail "the installed program's engine page never started"
tray_choose 6 # Settings…
main=$(wait_for_window Vellumkite) || fail "Settings… opened no main window"
wait_for_window_text "$main" 'needs an X11 session' || fail "the main window shows no Wayland notice"
wait_for_window_text "$main" 'shortcuts above work only in an X11' || fail "the settings page says nothing beside the shortcuts"
stop_app
echo "ok: the installed program starts and names the Wayland session's limits"
