#!/usr/bin/env bash
# The cleaners with real model weights: 30 labelled passages (secrets, personal details,
# company details, passages to rewrite) through the product's cleaning pipeline, for each
# model given. Prints recall and precision of what is hidden, company details made
# generic and missed, rewrites accepted per attempt or failing, and the time per request
# family.
#
# Usage: bench/cleaners-quality.sh NAME=MODEL.gguf [NAME=MODEL.gguf ...]
# Environment:
#   VELLUMKITE_BENCH_CACHE  answers and reports (default ~/.cache/vellumkite-bench); answers
#                           are kept per model and request, so a rerun only asks what changed
#   CPU_PAIRS               CPU sets the runs are pinned to (default "8,9 10,11 12,13"); each
#                           run uses two threads
#   SHARDS                  runs per model (default 1), spread over CPU_PAIRS
#   REPORT_TAG              the reports' folder under CACHE/cleaners (default "latest")
set -euo pipefail
source "$(dirname "$0")/lanes.sh"
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
cache=${VELLUMKITE_BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vellumkite-bench}
pairs=(${CPU_PAIRS:-8,9 10,11 12,13})
shards=${SHARDS:-1}
tag=${REPORT_TAG:-latest}
[ $# -ge 1 ] || { echo "usage: $0 NAME=MODEL.gguf [NAME=MODEL.gguf ...]" >&2; exit 2; }
[ -x "$build/llama-completion" ] || { echo "cleaners-quality: build first (make build)" >&2; exit 1; }
mkdir -p "$cache/cleaners/$tag"

started=$(date +%s)
runs=()
reports=()
for given in "$@"; do
  name=${given%%=*}
  model=${given#*=}
  [ -f "$model" ] || { echo "cleaners-quality: no model file $model" >&2; exit 1; }
  for ((shard = 0; shard < shards; shard++)); do
    runs+=("$name|$model|$shard")
    reports+=("$cache/cleaners/$tag/$name-$shard.json")
  done
done
run_one() {
  local cpus=$1 name model shard
  IFS='|' read -r name model shard <<<"$2"
  (cd "$root/ui" && LLAMA_BIN=$build/llama-completion THREADS=2 SHARD=$shard/$shards \
    taskset -c "$cpus" npx vite-node ../bench/cleaners-quality.ts -- \
    "$model" "$name" "$cache" "$cache/cleaners/$tag/$name-$shard.json" \
    2>>"$cache/cleaners/$tag/$name-$shard.log")
}
run_in_lanes pairs runs
echo "full run: $(($(date +%s) - started)) s wall on ${#pairs[@]} CPU pairs" >&2
python3 "$root/bench/cleaners_summary.py" "${reports[@]}"
