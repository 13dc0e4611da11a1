#!/usr/bin/env bash
# The webview half of bench/timeline.sh, run inside an X display: drives the main window
# with xdotool and reads the page's own timings from the debug log.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tests/e2e/lib/app.sh"
rounds=${ROUNDS:-10}

model_ready
settings onboarded=true
python3 "$root/bench/seed_captures.py" "$(APP_CONFIG)/vellumkite.db" "$root/src/lib/migrations" 10000 200
start_tray
start_app "$1"
wait_for_log 'command set_shortcuts ok' || fail "the engine page never registered the shortcuts"
tray_choose 6   # Settings…
main=$(wait_for_window Vellumkite) || fail "no main window opened"
sleep 2

# The sidebar's buttons, 34 pixels high under a 48-pixel strip: Captures, then Settings.
captures() { xdotool mousemove --window "$main" 100 65 click 1; }
settings_page() { xdotool mousemove --window "$main" 100 101 click 1; }

painted=0
for round in $(seq "$rounds"); do
  settings_page
  sleep 0.7
  captures
  painted=$((painted + 1))
  wait_for_log_count 'first list painted' "$painted" 30 || fail "round $round: the list was never painted"
  sleep 0.8
done

# One keystroke at a time, each after the last list is on the screen: a common word, then
# a second, rarer term, then back again.
keys=(w 0 space w 7 9 1 9 BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace w 9 4 2 9)
xdotool mousemove --window "$main" 300 200 click 1
xdotool key ctrl+f ctrl+a BackSpace
sleep 1
updated=$(grep -c 'list updated' "$APP_LOG" || true)
for key in "${keys[@]}"; do
  xdotool key "$key"
  updated=$((updated + 1))
  wait_for_log_count 'list updated' "$updated" 30 || fail "the list never followed the key $key"
  sleep 0.5
done
stop_app

python3 - "$APP_LOG" "$rounds" <<'PY'
import re, statistics, sys
log = open(sys.argv[1], encoding="utf-8", errors="replace").read()
rounds = int(sys.argv[2])
def numbers(pattern):
    return [(float(m.group(1)), int(m.group(2))) for m in re.finditer(pattern, log)]
painted = numbers(r"first list painted ([\d.]+) ms after the page was built \((\d+) entries\)")
updated = numbers(r"list updated ([\d.]+) ms after the search changed \((\d+) entries\)")
reads = numbers(r"list read in ([\d.]+) ms \((\d+) entries\)")
def show(label, samples):
    values = [value for value, _ in samples]
    if not values:
        print(f"{label}: no samples"); return
    print(f"{label}: median {statistics.median(values):.0f} ms, min {min(values):.0f}, max {max(values):.0f} over {len(values)}")
# The first visit opens the page's connection and warms the engine; the route changes follow.
show(f"route change to first list painted (500 of 10,000 entries, {rounds} route changes)", painted[-rounds:])
show("search keystroke to list updated (includes the 120 ms pause)", updated)
show("  of which with 500 entries listed", [s for s in updated if s[1] == 500])
show("  of which with fewer (full scan of the table)", [s for s in updated if s[1] < 500])
show("store's list read through the bridge, 500 entries listed", [s for s in reads if s[1] == 500])
show("store's list read through the bridge, fewer (full scan)", [s for s in reads if s[1] < 500])
PY
