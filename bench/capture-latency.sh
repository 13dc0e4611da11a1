#!/usr/bin/env bash
# Capture latency and memory under Xvfb, with the stand-in inference program:
#   shortcut press -> overlay window shown, and drag release -> clipboard written,
# as medians over RUNS captures; resident memory of the host and its web processes while
# idle and right after a capture.
# Usage: bench/capture-latency.sh [RUNS]   (default 20; needs a built build/vellumkite)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=${VELLUMKITE_BIN:-$here/../build/vellumkite}
exec xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
set -euo pipefail
source "'"$here"'/../tests/e2e/lib/app.sh"
runs='"${1:-20}"'
convert -size 1280x800 xc:white -font DejaVu-Sans -fill black -pointsize 40 -annotate +120+160 "Quarterly report" \
  -pointsize 26 -annotate +120+230 "Revenue grew in every region this year." "$APP_WORK/screen.png"
display -geometry +0+0 "$APP_WORK/screen.png" & viewer=$!
trap "kill $viewer 2>/dev/null; cleanup_app" EXIT
sleep 1
model_ready
settings onboarded=true
start_app "'"$exe"'"
wait_for_log "command set_shortcuts ok"
sleep 2
rss() { # host + web processes, in MiB
  local total=0 pid kb
  for pid in $APP_PID $(pgrep -f WebKitWebProcess || true) $(pgrep -f WebKitNetworkProcess || true); do
    kb=$(awk "/VmRSS/ {print \$2}" /proc/$pid/status 2>/dev/null || true)  # gone, or a zombie
    total=$((total + ${kb:-0}))
  done
  echo $((total / 1024))
}
idle=$(rss)
ms() { date +%s%3N; }
open_times=(); copy_times=()
for i in $(seq "$runs"); do
  echo -n | xclip -selection clipboard -i
  xdotool mousemove 300 300
  t0=$(ms); xdotool key ctrl+shift+g
  until [ -n "$(visible_windows "Vellumkite capture")" ]; do sleep 0.01; done
  open_times+=($(( $(ms) - t0 )))
  until grep -c "command get_screenshot ok" "$APP_LOG" | grep -qx "$i"; do sleep 0.01; done
  sleep 0.3
  xdotool mousemove 100 110 mousedown 1 mousemove 800 260 mouseup 1; t1=$(ms)
  until xclip -selection clipboard -o 2>/dev/null | grep -q Quarterly; do sleep 0.01; done
  copy_times+=($(( $(ms) - t1 )))
  [ "$i" = 1 ] && during=$(rss)
  until [ -n "$(visible_windows "Vellumkite result")" ]; do sleep 0.01; done
done
median() { printf "%s\n" "$@" | sort -n | awk "{a[NR]=\$1} END {print a[int((NR+1)/2)]}"; }
echo "runs: $runs"
echo "shortcut press -> overlay shown: median $(median "${open_times[@]}") ms"
echo "drag release -> clipboard written: median $(median "${copy_times[@]}") ms"
echo "memory (host + web processes): idle ${idle} MiB, after a capture ${during} MiB"
' bench "$@"
