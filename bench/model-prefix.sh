#!/usr/bin/env bash
# What a saved prompt-prefix state saves: model requests that share a long prefix, through
# the runner (bench_model's "prefix" mode), timed without a state, then the first request
# that declares the prefix (it makes the state: the program runs on the prefix alone first),
# then later requests that start from it. With the tiny test model these are smoke figures:
# loading and evaluating it take milliseconds, so the program's start-up dominates.
# Usage: bench/model-prefix.sh [BUILD_DIR] [RUNS]   (defaults: build 5)
# Environment: VELLUMKITE_LLAMA_BIN (default BUILD_DIR/llama-completion) and
# VELLUMKITE_TINY_MODEL (default ../shared/models/llama-2-tiny-random.gguf beside the clone).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-5}
program=${VELLUMKITE_LLAMA_BIN:-$build/llama-completion}
model=${VELLUMKITE_TINY_MODEL:-$root/../shared/models/llama-2-tiny-random.gguf}
if [ ! -x "$program" ] || [ ! -f "$model" ]; then
  echo "llama-completion or the model is missing: $program, $model" >&2
  exit 1
fi
cmake --build "$build" --target bench_model >&2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
args=(--temp 0 -s 1 -n 16 -c 1024 -no-cnv --no-display-prompt --simple-io --no-warmup)
read -r cold making warm < <("$build/bench_model" prefix "$program" "$model" "$work" "$runs" "${args[@]}")
state=$(find "$work/llama-prefixes" -name '*.state' -printf '%s\n' | head -n1)

echo "run_llama with a shared prefix on $(basename "$model"), -n 16, $(nproc) cores"
printf '%-40s %8.3f s  (median of %s)\n' "without a prefix state" "$cold" "$runs"
printf '%-40s %8.3f s\n' "first with the prefix (makes the state)" "$making"
printf '%-40s %8.3f s  (median of %s)  ratio %s\n' "from the saved state" "$warm" "$runs" \
  "$(awk -v a="$warm" -v b="$cold" 'BEGIN { printf "%.2f", a / b }')"
echo "state file: ${state:-none} bytes"
