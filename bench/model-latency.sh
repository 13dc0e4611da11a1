#!/usr/bin/env bash
# What one model request costs, today's way and the product's way, on a random-weights model
# of the shipped model's shape (qwen3, 36 layers, 2560 wide, Q4_K_M). Random weights give
# garbage answers, so every run is capped at 64 answer tokens (-n 64).
#   today: the AVX2-only static llama-completion the product used to build, each request
#          evaluating its whole prompt, weights repacked on load;
#   new:   the product's llama-completion (CPU backend picked at start) with the flags the
#          host adds, and the shared prefix's saved state made once and then read, as the
#          host does.
# Requests (built by the product's own builder, bench/model-requests.ts): (a) a first
# 20-line structuring request, (b) a second one with other lines, (c) CHUNKS 80-line chunks
# as a document read sends them. Then, with the product's program: the load with and without
# weight repacking, the model file cold (dropped from the page cache) and cached; and the CPU
# level it picked against the AVX2 one. Each run shows load (start to first evaluation,
# prefix state included), prompt and answer times, wall time and peak resident memory.
# The last line: "ratios: second=X document=Y", new over today for (b) and for (c).
#
# Usage: bench/model-latency.sh [BUILD_DIR]   (default build; the product must be built)
# Environment: VELLUMKITE_BENCH_CHUNKS (default 10), VELLUMKITE_BENCH_CACHE (default
# ${XDG_CACHE_HOME:-$HOME/.cache}/vellumkite-bench: source, programs, the 2 GB model),
# VELLUMKITE_RANDOM_MODEL_TOOL (default ../shared/tools/make-sized-random-model.py beside the
# clone) and VELLUMKITE_TINY_MODEL (its tokenizer; default ../shared/models/...).
# Needs Debian's python3 with python3-numpy, and the ui folder's npm packages. Takes about an
# hour on two cores.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
chunks=${VELLUMKITE_BENCH_CHUNKS:-10}
cache=${VELLUMKITE_BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vellumkite-bench}
tool=${VELLUMKITE_RANDOM_MODEL_TOOL:-$root/../shared/tools/make-sized-random-model.py}
tiny=${VELLUMKITE_TINY_MODEL:-$root/../shared/models/llama-2-tiny-random.gguf}
python=/usr/bin/python3
new_program=$build/llama-completion
builder=$root/scripts/build-llama-completion.sh

for needed in "$new_program" "$tool" "$tiny"; do
  [ -e "$needed" ] || { echo "missing: $needed" >&2; exit 1; }
done
"$python" -c 'import numpy' 2>/dev/null || { echo "$python needs python3-numpy" >&2; exit 1; }
mkdir -p "$cache"

# Programs and source, all from the same pinned llama.cpp.
"$builder" --source "$cache/llama.cpp"
VELLUMKITE_LLAMA_SHAPE=cpu-static "$builder" "$cache/today/llama-completion"
quantize="$("$builder" --cache-dir)/llama-quantize"
[ -x "$quantize" ] || { echo "missing: $quantize (build the product first)" >&2; exit 1; }
cmake --build "$build" --target bench_model >&2
mapfile -t load_args < <("$build/bench_model" load-args)

model=$cache/model/random-qwen3-4b-q4_k_m.gguf
if [ ! -f "$model" ]; then
  mkdir -p "$cache/model"
  f16=$cache/model/random-qwen3-4b-f16.gguf
  if [ ! -f "$f16" ]; then
    echo "making the random-weights model (about 8 GB of f16 first)" >&2
    "$python" "$tool" "$cache/llama.cpp/gguf-py" "$tiny" "$f16.part" >&2
    mv "$f16.part" "$f16"
  fi
  "$quantize" "$f16" "$model.part" Q4_K_M >"$cache/model/quantize.log" 2>&1 ||
    { tail -n 20 "$cache/model/quantize.log" >&2; exit 1; }
  mv "$model.part" "$model"
  rm -f "$f16"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The programs also load CPU backends from their working directory: run them where there are
# none, so each one loads only what lies beside it.
cd "$work"
(cd "$root/ui" && npx vite-node ../bench/model-requests.ts "$work/requests" "$chunks") >&2
mapfile -t product_args <"$work/requests/first.args"
# The product's arguments with the answer capped for random weights (the last -n wins).
args=("${product_args[@]}" -n 64)

# Drops the model file from the page cache (its pages are clean, so this needs no rights).
uncache() {
  "$python" -c 'import os,sys; fd=os.open(sys.argv[1], os.O_RDONLY); os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)' "$model"
}
cache_model() { cat "$model" >/dev/null; }

# Runs one program; prints wall load prompt answer reused evaluated peak_mb (see the timer).
measure() { "$python" "$root/bench/llama_run_timer.py" "$work/err" "$@"; }

rows=$work/rows
printf '%-34s %7s %7s %7s %7s %7s %6s %8s\n' run wall load prompt answer reused eval peak >&2
row() {  # LABEL COMMAND...: runs the command (a measure) and reports its figures
  local label=$1 figures
  shift
  figures=$("$@") || exit 1
  # shellcheck disable=SC2086
  printf '%-34s %6.1fs %6.1fs %6.1fs %6.1fs %7d %6d %6dMB\n' "$label" $figures | tee -a "$rows" >&2
}

# One request, today's way.
today() {  # NAME
  local r=$work/requests/$1
  measure "$cache/today/llama-completion" -m "$model" -f "$r.prompt" -jf "$r.schema" "${args[@]}"
}
# One request, the host's way: the prefix state made first when there is none yet, as the
# runner does (the prefix alone, one token, saved), then the request read from it.
new_state() {  # NAME STATE PROGRAM LOAD_ARGS...
  local r=$work/requests/$1 state=$2 program=$3
  shift 3
  measure "$program" -m "$model" -f "$r.prefix" -jf "$r.schema" "${args[@]}" "$@" \
    -n 1 --prompt-cache "$state"
}
new_run() {  # NAME STATE PROGRAM LOAD_ARGS...
  local r=$work/requests/$1 state=$2 program=$3
  shift 3
  measure "$program" -m "$model" -f "$r.prompt" -jf "$r.schema" "${args[@]}" "$@" \
    --prompt-cache "$state" --prompt-cache-ro
}
sum_wall() { awk -v pat="$1" '$0 ~ pat { s += $(NF-6) } END { printf "%.2f\n", s }' "$rows"; }

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg)" >&2
echo "product load flags: ${load_args[*]:-none}" >&2
cache_model

state=$work/structure.state
row "today (a) first 20 lines" today first
row "today (b) second 20 lines" today second
row "new (a) first: saves the prefix" new_state first "$state" "$new_program" "${load_args[@]}"
row "new (a) first: from the prefix" new_run first "$state" "$new_program" "${load_args[@]}"
row "new (b) second 20 lines" new_run second "$state" "$new_program" "${load_args[@]}"

# The load: weights repacked or read in place, the file cold or in the page cache.
for repack in --repack --no-repack; do
  uncache
  row "load: (b) $repack, cold file" new_run second "$state" "$new_program" "$repack"
  row "load: (b) $repack, cached file" new_run second "$state" "$new_program" "$repack"
done

# The CPU level: the best one this CPU runs against AVX2, the same program and libraries.
# (The last run above, "--no-repack, cached file", used the best one.)
avx2=$work/avx2
mkdir -p "$avx2"
cp "$new_program" "$avx2/"
for file in $("$builder" --files | grep -v '^llama-completion$' | grep -v '^libggml-cpu-'); do
  cp "$build/$file" "$avx2/"
done
cp "$build/libggml-cpu-haswell.so" "$avx2/"
loaded() { sed -n 's/.*| CPU : \(.*\)$/\1/p' "$work/err" | head -n1 | tr -s ' ' ' '; }
echo "  the product's program: $(loaded)" >&2
# Against the same runs with the best level, "load: ... cached file" above.
for repack in --repack --no-repack; do
  row "cpu: (b) $repack, AVX2 level only" new_run second "$state" "$avx2/llama-completion" "$repack"
done
echo "  AVX2 only: $(loaded)" >&2

# The document: each chunk today's way, then the new way.
for i in $(seq 1 "$chunks"); do
  row "today (c) chunk $i of 80 lines" today "chunk$i"
  row "new (c) chunk $i of 80 lines" new_run "chunk$i" "$state" "$new_program" "${load_args[@]}"
done

echo "prefix state: $(stat -c %s "$state") bytes" >&2
echo "(a) first request: today $(sum_wall '^today \(a\)') s, new $(sum_wall '^new \(a\)') s (state made, then read)" >&2
today_b=$(sum_wall '^today \(b\)'); new_b=$(sum_wall '^new \(b\)')
today_c=$(sum_wall '^today \(c\)'); new_c=$(sum_wall '^new \(c\)')
worst=$(awk '/^new \(c\)/ { if ($(NF-6) + 0 > w) w = $(NF-6) + 0 } END { printf "%.1f", w }' "$rows")
echo "slowest 80-line request now: ${worst} s (deadline 180 s)" >&2
awk -v tb="$today_b" -v nb="$new_b" -v tc="$today_c" -v nc="$new_c" \
  'BEGIN { printf "ratios: second=%.2f document=%.2f\n", nb / tb, nc / tc }'
