#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"

# The configuration folder (the database) on a file system of 4 MB.
mkdir -p "$APP_WORK/config"
mount -t tmpfs -o size=4m vellumkite-full "$APP_WORK/config"
trap 'kill ${VIEWER_PID:-} 2>/dev/null; cleanup_app; umount "$APP_WORK/config" 2>/dev/null || true' EXIT

model_ready
settings onboarded=true
show_screen 'Quarterly report' 'Revenue grew in every region this year.'
start_tray
start_app "$1"
wait_for_log 'command set_shortcuts ok' || fail "the engine page never registered the shortcuts"
# Nothing more fits.
dd if=/dev/zero of="$APP_WORK/config/filler" bs=64k 2>/dev/null || true
[ "$(df --output=avail "$APP_WORK/config" | tail -1 | tr -d ' ')" -eq 0 ] || fail "the small file system did not fill up"

echo -n "before" | xclip -selection clipboard -i
capture_by_shortcut
clip=$(clipboard_after before)
grep -q 'Quarterly report' <<<"$clip" || fail "with the disk full nothing was copied: $clip"
overlay=$(wait_for_window 'Vellumkite capture') || fail "the overlay went away"
wait_for_window_text "$overlay" "Copied, but not kept" || fail "the overlay does not say the capture was not kept"
wait_for_window_text "$overlay" "disk is full" || fail "the overlay does not say why"
! visible_windows 'Vellumkite result' | grep -q . || fail "a result panel opened without an entry"
rm -f "$APP_WORK/config/filler"
[ "$(sql 'select count(*) from captures')" = 0 ] || fail "a capture was kept on a full disk"
xdotool key Escape
stop_app
echo "ok: with the disk full the capture is copied, the overlay says it was not kept, and no panel opens"
