#!/usr/bin/env bash
# Capture latency and memory under Xvfb with a compositor (xcompmgr, as on a desktop) and
# no window manager, with the stand-in inference program, as medians over RUNS captures:
#   shortcut press -> first frame that shows the frozen picture (the earlier screen, dimmed),
#     read from the screen's pixels by bench/screen_sampler.cpp, which also counts flashes:
#     frames that are neither the earlier screen nor the frozen picture;
#   shortcut press -> overlay window mapped (polled, so some 10 ms coarse);
#   drag release -> clipboard written;
# and resident memory of the host and its web processes while idle and after a capture.
# Usage: bench/capture-latency.sh [RUNS]   (default 20; needs a built build/)
# Environment: BENCH_CPUS, the CPUs of the application, the X server and the compositor
# (default 0,1: two cores); SAMPLER_CPU, the sampler's own CPU (default 2);
# COMPOSITOR=none to run without xcompmgr.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${VELLUMKITE_BUILD:-$here/../build}
exe=${VELLUMKITE_BIN:-$build/vellumkite}
cmake --build "$build" --target screen_sampler >/dev/null
export SCREEN_SAMPLER=$build/screen_sampler
cpus=${BENCH_CPUS:-0,1}
export SAMPLER_CPU=${SAMPLER_CPU:-2} COMPOSITOR=${COMPOSITOR:-xcompmgr}
exec taskset -c "$cpus" xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
set -euo pipefail
source "'"$here"'/../tests/e2e/lib/app.sh"
runs='"${1:-20}"'
if [ "$COMPOSITOR" != none ]; then xcompmgr 2>/dev/null & compositor=$!; else compositor=; fi
show_coloured_screen "Quarterly report" "Revenue grew in every region this year."
trap "[ -n \"$compositor\" ] && kill $compositor 2>/dev/null; cleanup_app" EXIT
sleep 1
model_ready
settings onboarded=true
start_app "'"$exe"'"
wait_for_log "command set_shortcuts ok"
sleep 2
rss() { # host + its web processes (its children; those of other programs do not count), in MiB
  local total=0 pid kb
  for pid in $APP_PID $(pgrep -P "$APP_PID" || true); do
    kb=$(awk "/VmRSS/ {print \$2}" /proc/$pid/status 2>/dev/null || true)  # gone, or a zombie
    total=$((total + ${kb:-0}))
  done
  echo $((total / 1024))
}
idle=$(rss)
ms() { date +%s%3N; }
frozen_times=(); open_times=(); copy_times=(); flash_frames=0; flash_runs=0; flashed_captures=0; never=0
for i in $(seq "$runs"); do
  echo -n | xclip -selection clipboard -i
  xdotool mousemove 300 300
  sleep 0.3
  # The sampler takes the earlier screen, presses the shortcut and watches for 2.5 s.
  t0=$(ms)
  taskset -c "$SAMPLER_CPU" "$SCREEN_SAMPLER" --press ctrl+shift+g --duration 2500 \
    >"$APP_WORK/sample.out" 2>"$APP_WORK/sample.err" & sampler=$!
  until [ -n "$(visible_windows "Vellumkite capture")" ]; do sleep 0.01; done
  open_times+=($(( $(ms) - t0 )))
  wait $sampler || { cat "$APP_WORK/sample.err" >&2; exit 1; }
  read -r frozen frames runs_ <<<"$(sed -E "s/frozen_ms=(-?[0-9]+) flash_frames=([0-9]+) flash_runs=([0-9]+).*/\1 \2 \3/" "$APP_WORK/sample.out")"
  if [ "$frozen" -lt 0 ]; then never=$((never + 1)); else frozen_times+=("$frozen"); fi
  flash_frames=$((flash_frames + frames)); flash_runs=$((flash_runs + runs_))
  [ "$frames" -gt 0 ] && flashed_captures=$((flashed_captures + 1))
  echo "run $i: frozen picture at $frozen ms, $frames flash frames in $runs_ runs" >&2
  if [ "$i" -le 2 ] || [ "$frames" -gt 0 ]; then sed -n 1,20p "$APP_WORK/sample.err" >&2; fi
  until grep -c "command get_screenshot ok" "$APP_LOG" | grep -qx "$i"; do sleep 0.01; done
  sleep 0.3
  xdotool mousemove 100 110 mousedown 1 mousemove 800 260 mouseup 1; t1=$(ms)
  until xclip -selection clipboard -o 2>/dev/null | grep -q Quarterly; do sleep 0.01; done
  copy_times+=($(( $(ms) - t1 )))
  [ "$i" = 1 ] && during=$(rss)
  panel=$(wait_for_window "Vellumkite result" 30)
  # Each capture starts from the bare screen: the panel (which a capture would hide) goes.
  for _ in $(seq 10); do  # once its page listens to the keys
    sleep 0.5
    xdotool mousemove --window "$panel" 200 300 click 1 key Escape
    for _ in $(seq 20); do [ -z "$(visible_windows "Vellumkite result")" ] && break; sleep 0.05; done
    [ -z "$(visible_windows "Vellumkite result")" ] && break
  done
  [ -z "$(visible_windows "Vellumkite result")" ] || { echo "the result panel did not close" >&2; exit 1; }
done
median() { printf "%s\n" "$@" | sort -n | awk "{a[NR]=\$1} END {print a[int((NR+1)/2)]}"; }
range() { printf "%s\n" "$@" | sort -n | awk "NR==1 {lo=\$1} {hi=\$1} END {print lo \"-\" hi}"; }
echo "runs: $runs (compositor: $COMPOSITOR)"
if [ ${#frozen_times[@]} -gt 0 ]; then
  echo "shortcut press -> frozen picture shown: median $(median "${frozen_times[@]}") ms (range $(range "${frozen_times[@]}") ms)"
fi
[ "$never" = 0 ] || echo "frozen picture never shown within 2.5 s: $never runs"
echo "flashes: $flash_frames frames in $flash_runs runs, in $flashed_captures of $runs captures"
echo "shortcut press -> overlay window mapped: median $(median "${open_times[@]}") ms"
echo "drag release -> clipboard written: median $(median "${copy_times[@]}") ms"
echo "memory (host + web processes): idle ${idle} MiB, after a capture ${during} MiB"
' bench "$@"
