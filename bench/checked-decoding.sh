#!/usr/bin/env bash
# Plain against checked decoding with real weights on a few captures of the block corpus
# (see bench/checked-decoding.ts): the answer phase of each, the tokens drafted and accepted,
# the near ties, and whether the outputs are byte for byte the same.
#
# Usage: bench/checked-decoding.sh MODEL.gguf [CASE ...]
# Environment:
#   CPUS   the CPU set every run is pinned to (default 0,1); THREADS (default 2)
#   COUNT  captures taken when no CASE is named (default 6)
#   VELLUMKITE_BENCH_CACHE  where the work files and the report go
#                           (default ~/.cache/vellumkite-bench); the report is
#                           CACHE/reports/checked-decoding.json
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
[ $# -ge 1 ] || { echo "usage: $0 MODEL.gguf [CASE ...]" >&2; exit 2; }
model=$(realpath "$1")
shift
[ -f "$model" ] || { echo "checked-decoding: no model file $model" >&2; exit 1; }
[ -x "$build/llama-completion" ] || { echo "checked-decoding: build first (make build)" >&2; exit 1; }
cache=${VELLUMKITE_BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vellumkite-bench}
work=$cache/checked-decoding/$(basename "$model" .gguf)
mkdir -p "$work" "$cache/reports"
# The prefix state belongs to this program and model: made again on every run.
rm -f "$work/prefix.state"
cd "$root/ui"
LLAMA_BIN=$build/llama-completion CPUS=${CPUS:-0,1} THREADS=${THREADS:-2} COUNT=${COUNT:-6} \
  npx vite-node ../bench/checked-decoding.ts -- \
  "$root/tests/fixtures/block-corpus" "$model" "$work" "$cache/reports/checked-decoding.json" "$@"
