#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"
model_ready
settings onboarded=true
start_tray
start_app "$1"
wait_for_log 'command set_shortcuts ok' || fail "the engine page never registered the shortcuts"

tray_choose 5   # Open Vellumkite
main=$(wait_for_window Vellumkite) || fail "Open Vellumkite did not open the main window"
wait_for_window_text "$main" "Captures" || fail "the main window does not show the timeline"

tray_choose 6   # Settings…
wait_for_window_text "$main" "Settings" || fail "Settings… did not switch the main window's page"
[ "$(visible_windows Vellumkite | wc -l)" -eq 1 ] || fail "more than one main window is open"

tray_choose 4   # Open Document…
wait_for_window 'Vellumkite Documents' >/dev/null || fail "Open Document… opened no documents window"

tray_choose -1  # Quit Vellumkite
wait_for_exit 20
# The icon sits in an XEmbed tray here (no StatusNotifier host): GTK and GLib had nothing to
# complain about from start to quit.
! grep -E 'CRITICAL \*\*' "$APP_LOG" || fail "the application printed critical warnings"
echo "ok: tray entries, one main window that follows navigate, quit with exit code 0, no critical warnings"
