#!/usr/bin/env bash
# Structuring quality with real model weights: every screen of the block corpus
# (tests/fixtures/block-corpus, made by tools/ocr-corpus/block_truth.py) is structured by the
# product's own request, validation and attempts, twice: from the true lines (the markup's
# text and boxes: judges the model and the prompt) and from the product's recognition of the
# picture (judges the whole path). Prints validity per attempt, block precision, recall and
# F1 per type and per screen class, the character error rate and the time per capture.
#
# Usage: bench/structuring-quality.sh NAME=MODEL.gguf|draft [NAME=MODEL.gguf|draft ...]
# "draft" alone (or NAME=draft) scores the layout draft, built from the lines with no model;
# it needs no inference program and takes seconds.
# Environment:
#   VELLUMKITE_BENCH_CACHE  answers, recognition and reports (default ~/.cache/vellumkite-bench);
#                           answers are kept per model and request, so a rerun only asks
#                           what changed
#   CPU_PAIRS               CPU sets the runs are pinned to, one run per set at a time
#                           (default "8,9 10,11 12,13"); each run uses two threads
#   SOURCES                 "truth ocr" (default), or one of them
#   SHARDS                  runs per model and source (default 1), spread over CPU_PAIRS
#   REPORT_TAG              the reports' folder under CACHE/reports (default "latest")
set -euo pipefail
source "$(dirname "$0")/lanes.sh"
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
corpus=$root/tests/fixtures/block-corpus
cache=${VELLUMKITE_BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vellumkite-bench}
pairs=(${CPU_PAIRS:-8,9 10,11 12,13})
sources=(${SOURCES:-truth ocr})
shards=${SHARDS:-1}
[ $# -ge 1 ] || { echo "usage: $0 NAME=MODEL.gguf|draft [...]" >&2; exit 2; }
[ -x "$build/vellumkite" ] || { echo "structuring-quality: build first (make build)" >&2; exit 1; }
tag=${REPORT_TAG:-latest}
mkdir -p "$cache/ocr" "$cache/reports/$tag"

# The product's recognition of each picture, kept until the picture or the program changes.
for png in "$corpus"/*.png; do
  name=$(basename "$png" .png)
  out=$cache/ocr/$name.json
  if [ ! -s "$out" ] || [ "$png" -nt "$out" ] || [ "$build/vellumkite" -nt "$out" ]; then
    "$build/vellumkite" ocr "$png" >"$out"
  fi
done

started=$(date +%s)
# The runs, spread over the CPU sets: each set works through its share one after another.
runs=()
reports=()
for given in "$@"; do
  name=${given%%=*}
  model=${given#*=}
  [ "$model" = draft ] || [ -f "$model" ] || { echo "structuring-quality: no model file $model" >&2; exit 1; }
  for source in "${sources[@]}"; do
    for ((shard = 0; shard < shards; shard++)); do
      runs+=("$name|$model|$source|$shard")
      reports+=("$cache/reports/$tag/$name-$source-$shard.json")
    done
  done
done
run_one() {
  local cpus=$1 name model source shard
  IFS='|' read -r name model source shard <<<"$2"
  (cd "$root/ui" && LLAMA_BIN=$build/llama-completion THREADS=2 SHARD=$shard/$shards \
    taskset -c "$cpus" npx vite-node ../bench/structuring-quality.ts -- \
    "$corpus" "$model" "$name" "$source" "$cache" "$cache/reports/$tag/$name-$source-$shard.json" \
    2>>"$cache/reports/$tag/$name-$source-$shard.log")
}
run_in_lanes pairs runs
echo "full run: $(($(date +%s) - started)) s wall on ${#pairs[@]} CPU pairs" >&2
python3 "$root/bench/structuring_summary.py" "${reports[@]}"
