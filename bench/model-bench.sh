#!/usr/bin/env bash
# What the model services cost against plain tools on this machine:
#  1. download throughput from a local HTTP server (python3 http.server) against curl on
#     the same file, and the digest check against sha256sum, as ratios (below 1: faster);
#  2. the wall time of one model request through the runner (files, checks, process
#     handling) against starting llama-completion directly on the same files.
# Usage: bench/model-bench.sh [BUILD_DIR] [SIZE_MB] [RUNS]   (defaults: build 256 5)
# Environment: VELLUMKITE_LLAMA_BIN (default BUILD_DIR/llama-completion) and
# VELLUMKITE_TINY_MODEL (default ../shared/models/llama-2-tiny-random.gguf beside the clone);
# the runner measurement is skipped when either is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
size_mb=${2:-256}
runs=${3:-5}
cmake --build "$build" --target bench_model >&2
driver=$build/bench_model

work=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

now_ns() { date +%s%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mbps() { awk -v s="$1" -v mb="$size_mb" 'BEGIN { printf "%.0f MB/s", mb * 1.048576 / s }'; }

# 1. Download and digest.
mkdir -p "$work/served"
head -c $((size_mb * 1024 * 1024)) /dev/urandom >"$work/served/model.bin"
size=$(stat -c %s "$work/served/model.bin")
digest=$(sha256sum "$work/served/model.bin" | cut -d' ' -f1)
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server --bind 127.0.0.1 --directory "$work/served" "$port" >/dev/null 2>&1 &
server=$!
url="http://127.0.0.1:$port/model.bin"
for _ in $(seq 50); do curl -sfI "$url" >/dev/null && break; sleep 0.1; done

: >"$work/curl" ; : >"$work/curlsync" ; : >"$work/ours" ; : >"$work/verify" ; : >"$work/sha" ; : >"$work/hash"
for ((i = 0; i < runs; i++)); do
  curl -s -o "$work/curl.bin" -w '%{time_total}\n' "$url" >>"$work/curl"
  rm -f "$work/curl.bin"
  # The service syncs the file to disk before it checks it; so does this row.
  start=$(now_ns)
  curl -s -o "$work/curl.bin" "$url" && sync "$work/curl.bin"
  echo "$(( $(now_ns) - start ))e-9" | awk '{ printf "%.6f\n", $1 }' >>"$work/curlsync"
  rm -f "$work/curl.bin"
  rm -rf "$work/dl"
  read -r d v < <("$driver" download "$url" "$work/dl" "$size" "$digest")
  echo "$d" >>"$work/ours"
  echo "$v" >>"$work/verify"
  start=$(now_ns)
  sha256sum "$work/served/model.bin" >/dev/null
  echo "$(( $(now_ns) - start ))e-9" | awk '{ printf "%.6f\n", $1 }' >>"$work/sha"
  "$driver" hash "$work/served/model.bin" | cut -d' ' -f1 >>"$work/hash"
done
rm -rf "$work/dl"
curl_s=$(median <"$work/curl"); curlsync_s=$(median <"$work/curlsync"); ours_s=$(median <"$work/ours"); verify_s=$(median <"$work/verify")
sha_s=$(median <"$work/sha"); hash_s=$(median <"$work/hash")

echo "$size_mb MiB file, $runs runs each, $(nproc) cores; medians"
printf '%-34s %10.3f s  %s\n' "curl -o (local server)" "$curl_s" "$(mbps "$curl_s")"
printf '%-34s %10.3f s  %s\n' "curl -o, then sync" "$curlsync_s" "$(mbps "$curlsync_s")"
printf '%-34s %10.3f s  %s  ratio %s (%s against curl + sync)\n' "download service (to disk, synced)" "$ours_s" \
  "$(mbps "$ours_s")" "$(ratio "$ours_s" "$curl_s")" "$(ratio "$ours_s" "$curlsync_s")"
printf '%-34s %10.3f s  %s\n' "sha256sum" "$sha_s" "$(mbps "$sha_s")"
printf '%-34s %10.3f s  %s  ratio %s\n' "file digest (1 MiB blocks)" "$hash_s" "$(mbps "$hash_s")" "$(ratio "$hash_s" "$sha_s")"
printf '%-34s %10.3f s\n' "verify step inside the download" "$verify_s"

# 2. One model request: runner against the program started directly (more runs: short).
runs=$((runs * 2 + 1))
program=${VELLUMKITE_LLAMA_BIN:-$build/llama-completion}
model=${VELLUMKITE_TINY_MODEL:-$root/../shared/models/llama-2-tiny-random.gguf}
if [ ! -x "$program" ] || [ ! -f "$model" ]; then
  echo "llama-completion or the tiny model is missing; skipping the runner benchmark." >&2
  exit 0
fi
args=(--temp 0 -s 1 -n 16 -c 512 -no-cnv --no-display-prompt --simple-io --no-warmup)
printf 'Group these lines into one block.\n0: Title\n1: Some text\n' >"$work/prompt.txt"
printf '%s' '{"type":"object","properties":{"kind":{"enum":["heading","paragraph"]}},"required":["kind"],"additionalProperties":false}' >"$work/schema.json"
"$program" -m "$model" -f "$work/prompt.txt" -jf "$work/schema.json" "${args[@]}" </dev/null >/dev/null 2>"$work/direct.err"
threads=$(grep -o 'n_threads = [0-9]*' "$work/direct.err" | head -n1 | grep -o '[0-9]*$' || echo unknown)
: >"$work/direct"
: >"$work/runner"
# Interleaved, so a change in the machine's load touches both alike.
for ((i = 0; i < runs; i++)); do
  start=$(now_ns)
  "$program" -m "$model" -f "$work/prompt.txt" -jf "$work/schema.json" "${args[@]}" </dev/null >/dev/null 2>&1
  echo "$(( $(now_ns) - start ))e-9" | awk '{ printf "%.6f\n", $1 }' >>"$work/direct"
  "$driver" run "$program" "$model" "$work/run" 1 "${args[@]}" >>"$work/runner"
done
direct_s=$(median <"$work/direct"); runner_s=$(median <"$work/runner")
echo "llama-completion on the tiny model, -n 16, $threads threads; medians of $runs runs"
printf '%-34s %10.3f s\n' "llama-completion directly" "$direct_s"
printf '%-34s %10.3f s  ratio %s  (+%s ms)\n' "run_llama runner" "$runner_s" "$(ratio "$runner_s" "$direct_s")" \
  "$(awk -v a="$runner_s" -v b="$direct_s" 'BEGIN { printf "%.1f", (a - b) * 1000 }')"
