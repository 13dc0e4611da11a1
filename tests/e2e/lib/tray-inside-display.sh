#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"
start_tray
start_app "$1"
wait_for_log 'command app_info ok' || fail "the engine page never called app_info"

tray_choose 1   # Capture Text
main=$(wait_for_window Vellumkite) || fail "Capture Text did not open the main window"
wait_for_window_text "$main" "not available yet" || fail "the main window shows no 'not available yet' banner"
wait_for_window_text "$main" "Capture didn.t start" || fail "the banner is not the capture banner"

tray_choose 6   # Settings…
wait_for_window_text "$main" "Settings" || fail "Settings… did not switch the main window's page"
[ "$(visible_windows Vellumkite | wc -l)" -eq 1 ] || fail "more than one main window is open"

tray_choose -1  # Quit Vellumkite
wait_for_exit 20
echo "ok: tray entries, one main window that follows navigate, quit with exit code 0"
