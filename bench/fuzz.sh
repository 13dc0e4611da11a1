#!/usr/bin/env bash
# Random fuzzing for MINUTES (default 10) split three ways: the document readers in Node
# (bench/fuzz-node.ts, a worker per target with a memory cap and a hang watchdog), the same
# mutations read through `vellumkite read` in the web view the product runs (a timeout, an
# exit by signal or an unnamed failure is a finding), and the host's PNG and picture
# decoding (bench/fuzz_png.cpp). Findings become fixtures: ui/documents/fuzz/findings/
# (replayed by the UI tests) and tests/fixtures/fuzz/png/ (replayed by the host tests).
# Pin it for a figure "on 2 cores": taskset -c 0,1 bench/fuzz.sh 10 [SEED]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
minutes=${1:-10}
seed=${2:-$((RANDOM * 32768 + RANDOM))}
build=${VELLUMKITE_BUILD:-$root/build}
third=$(python3 -c "print($minutes / 3)")
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true' EXIT
trap 'exit 1' INT TERM

echo "== Document readers in Node ($third min)"
out=$root/ui/node_modules/.cache/vellumkite-fuzz
mkdir -p "$out"
(cd "$root/ui" && NODE_PATH=$root/ui/node_modules npx esbuild ../bench/fuzz-node.ts --bundle --platform=node --format=esm \
  --external:pdfjs-dist --external:@napi-rs/canvas --outfile="$out/fuzz-node.mjs" --log-level=warning \
  --banner:js="import { createRequire as vkRequire } from 'node:module'; const require = vkRequire(import.meta.url);")
FUZZ_FOLDER=$root/ui/documents/fuzz node "$out/fuzz-node.mjs" "$third" "$seed"

echo "== Documents through vellumkite read in the web view ($third min)"
cmake --build "$build" --target vellumkite >&2
# A copy of its own, so a build running meanwhile cannot swap the program under the run.
cp "$build/vellumkite" "$work/vellumkite"
(cd "$root/ui" && NODE_PATH=$root/ui/node_modules npx esbuild ../bench/fuzz-files.ts --bundle --platform=node --format=esm \
  --outfile="$out/fuzz-files.mjs" --log-level=warning)
node "$out/fuzz-files.mjs" "$root/ui/documents/fuzz" "$work/files" 2000 "$seed"
# The app's folders, with a model counted as ready and the stand-in inference program.
manifest=$root/src/llm/model.json
models=$work/data/com.vellumkite.app/models
mkdir -p "$models" "$work/config" "$work/cache" "$work/home"
file=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["file"])' "$manifest")
python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["sha256"])' "$manifest" >"$models/$file.verified"
echo "stand-in weights" >"$models/$file"
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
deadline=$((SECONDS + ${third%.*} * 60 + 30))
read_inputs=0 read_faults=0
for input in "$work"/files/*; do
  [ $SECONDS -lt $deadline ] || break
  read_inputs=$((read_inputs + 1))
  code=0
  DISPLAY=$display XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache \
    HOME=$work/home NO_AT_BRIDGE=1 VELLUMKITE_LLAMA_BIN=$root/tests/fakes/structuring-llama-completion \
    timeout 120 "$work/vellumkite" read "$input" --long >/dev/null 2>"$work/read.err" || code=$?
  # 126 and 127: the program could not be started at all, which no input causes.
  if [ "$code" -eq 126 ] || [ "$code" -eq 127 ]; then
    echo "vellumkite read could not be started: $(tail -1 "$work/read.err")" >&2
    exit 1
  fi
  # 0 is text, 1 a refusal; "Couldn't read this document" heads a failure with no name.
  if [ "$code" -gt 1 ] || grep -q "Couldn't read this document" "$work/read.err"; then
    read_faults=$((read_faults + 1))
    # Kept for the whole reading, under a name with the extension it was read under.
    mkdir -p "$root/ui/documents/fuzz/findings/read"
    name=$(sha1sum "$input" | cut -c1-12).${input##*.}
    cp "$input" "$root/ui/documents/fuzz/findings/read/$name"
    echo "finding read/$name through vellumkite read: exit $code, $(tail -1 "$work/read.err")"
  fi
done
echo "vellumkite read: $read_inputs inputs, $read_faults faults"

echo "== Host PNG and picture decoding ($third min)"
cmake --build "$build" --target bench_fuzz_png >&2
mkdir -p "$root/tests/fixtures/fuzz/png"
# A crash ends the driver: the input it was reading is kept, and it goes on until the time is up.
png_deadline=$(python3 -c "import time; print(time.time() + $third * 60)")
round=0
while python3 -c "import sys, time; sys.exit(0 if time.time() < $png_deadline else 1)"; do
  left=$(python3 -c "import time; print(max(0.01, ($png_deadline - time.time()) / 60))")
  code=0
  "$build/bench_fuzz_png" "$left" "$((seed + round))" "$root/tests/fixtures/fuzz/png" "$root/tests/fixtures/ocr" "$work/current.png" || code=$?
  round=$((round + 1))
  if [ "$code" -ne 0 ] && [ -f "$work/current.png" ]; then
    name=crash-$(sha1sum "$work/current.png" | cut -c1-12).png
    cp "$work/current.png" "$root/tests/fixtures/fuzz/png/$name"
    echo "finding $name: the decoder crashed (exit $code)"
  fi
done
