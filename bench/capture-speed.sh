#!/usr/bin/env bash
# Capture speed with real model weights: for every screen of the block corpus, today's
# path (recognition, then the model's answer with plain decoding, validated, rendered and
# copied) against the checked one (recognition, the layout draft copied at once, then the
# model's answer checked against the draft), and plain `tesseract` (eng, one thread) on
# the same picture as the floor a plain-text tool pays. bench/capture-speed.ts times the
# product's own steps in the order the overlay runs them; its header says what is timed.
# Prints a table per screen, the differences between checked and plain answers, medians,
# and last the line
#   ratios: first_copy_vs_tesseract=A answer_vs_today=B checked_vs_today=C identical=D
#
# Usage: bench/capture-speed.sh MODEL.gguf [NAME]
# Environment:
#   CPU_PAIRS     CPU sets, one shard of the screens each, every run pinned to its set
#                 (default "0,1"); the model runs with two threads
#   TODAY_BIN     the inference program of today's path (default build/llama-completion;
#                 the program as built before checked decoding, for today's own program)
#   TODAY_REF     a git revision (or tree) whose structuring request today's path sends
#                 (its ui/structuring and ui/shared; default this tree's, without its draft)
#   CHECKED_REF   the same for the checked path's request, draft and layout draft (a tree
#                 from `git merge-tree --write-tree A B` measures branches not yet merged)
#   CHECKED_BIN   the program of the checked path (default build/llama-completion when it
#                 takes DRAFT_FLAG; "none": no checked runs)
#   DRAFT_FLAG    the option that names a draft file (default --draft-file)
#   REPEATS       recognition and tesseract runs per screen, the median kept (default 3)
#   ORACLE=1      also check each answer against the model's own plain answer as the
#                 draft: what checking gives with a draft that is never wrong
#   VELLUMKITE_BENCH_CACHE  model answers, timings and prefix states (default
#                 ~/.cache/vellumkite-bench): a rerun only runs what changed
#   REPORT_TAG    the reports' folder under CACHE/speed/reports (default "latest")
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
corpus=$root/tests/fixtures/block-corpus
cache=${VELLUMKITE_BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vellumkite-bench}
pairs=(${CPU_PAIRS:-0,1})
[ $# -ge 1 ] || { echo "usage: $0 MODEL.gguf [NAME]" >&2; exit 2; }
model=$(realpath "$1")
name=${2:-$(basename "$model" .gguf)}
[ -f "$model" ] || { echo "capture-speed: no model file $model" >&2; exit 1; }
[ -x "$build/vellumkite" ] || { echo "capture-speed: build first (make build)" >&2; exit 1; }
command -v tesseract >/dev/null || { echo "capture-speed: tesseract is missing" >&2; exit 1; }
cmake --build "$build" --target bench_capture_ocr >/dev/null
today=$(realpath "${TODAY_BIN:-$build/llama-completion}")
flag=${DRAFT_FLAG:---draft-file}
checked=${CHECKED_BIN:-}
if [ -z "$checked" ]; then
  # The option is read before llama.cpp's own parser and is not in its --help.
  if grep -aq -- "$flag" "$build/llama-completion" "$build"/libllama-completion-impl.so 2>/dev/null; then
    checked=$build/llama-completion
  else
    echo "capture-speed: $build/llama-completion takes no $flag: checked runs are left out" >&2
    checked=none
  fi
fi
[ "$checked" = none ] && checked= || checked=$(realpath "$checked")
tag=${REPORT_TAG:-latest}
# Another revision's request builder for a path: its ui/structuring and ui/shared.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
revision_ui() {
  [ -n "$2" ] || return 0
  mkdir -p "$scratch/$1"
  git -C "$root" archive "$2" ui/structuring ui/shared | tar -x -C "$scratch/$1"
  echo "$scratch/$1"
}
today_ui=$(revision_ui today "${TODAY_REF:-}")
checked_ui=$(revision_ui checked "${CHECKED_REF:-}")
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
reports_dir=$cache/speed/reports/$tag
mkdir -p "$reports_dir"

started=$(date +%s)
reports=()
for ((shard = 0; shard < ${#pairs[@]}; shard++)); do
  report=$reports_dir/$name-$shard.json
  reports+=("$report")
  (cd "$root/ui" && TODAY_BIN=$today CHECKED_BIN=$checked DRAFT_FLAG=$flag THREADS=2 \
    OCR_TIMER=$build/bench_capture_ocr ORACLE=${ORACLE:-} TODAY_UI=$today_ui CHECKED_UI=$checked_ui SHARD=$shard/${#pairs[@]} \
    taskset -c "${pairs[$shard]}" npx vite-node ../bench/capture-speed.ts -- \
    "$corpus" "$model" "$name" "$cache" "$report" 2> >(tee "$reports_dir/$name-$shard.log" >&2)) &
done
wait
echo "full run: $(($(date +%s) - started)) s wall on ${#pairs[@]} CPU pairs (${pairs[*]}); load average after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

# Each checked answer that differs from plain decoding: the model's scores at the parting,
# from bench/logit_probe.cpp, built against the pinned source of the inference program.
ties=$reports_dir/$name-ties.json
echo '{}' >"$ties"
differing=$(python3 -c '
import json, sys
for path in sys.argv[1:]:
    for r in json.load(open(path))["results"]:
        if r["checked"].get("identical") is False: print(r["name"])' "${reports[@]}")
if [ -n "$differing" ]; then
  source_dir=$cache/speed/llama-source
  [ -f "$source_dir/include/llama.h" ] || "$root/scripts/build-llama-completion.sh" --source "$source_dir" >&2
  g++ -std=c++20 -O2 -I"$source_dir/include" -I"$source_dir/common" -I"$source_dir/ggml/include" \
    -I"$source_dir/vendor" "$root/bench/logit_probe.cpp" -o "$build/logit_probe" -L"$build" \
    -l:libllama-common.so.0 -l:libllama.so.0 -l:libggml.so.0 -l:libggml-base.so.0 -Wl,-rpath,'$ORIGIN'
  probe=$scratch/probe
  mkdir -p "$probe"
  for screen in $differing; do
    echo "scores at the parting: $screen" >&2
    python3 - "$probe" "$screen" "${reports[@]}" <<'PY'
import json, sys
probe, screen = sys.argv[1], sys.argv[2]
for path in sys.argv[3:]:
    for r in json.load(open(path))["results"]:
        if r["name"] == screen:
            c = r["checked"]
            for name, text in (("prefix", c["prefix"]), ("prompt", c["prompt"]), ("schema", c["schema"]),
                               ("a", c["plainAnswer"]), ("b", c["checkedAnswer"])):
                open(f"{probe}/{name}.txt", "w", encoding="utf-8").write(text)
PY
    # Kept per model, probe and inputs, so a rerun only probes what changed.
    key=$( (stat -c '%s %Y' "$model"; cat "$root/bench/logit_probe.cpp" "$probe"/{prefix,prompt,schema,a,b}.txt) | sha256sum | cut -c1-64)
    kept=$cache/speed/probes/$key.txt
    if [ ! -s "$kept" ]; then
      mkdir -p "$cache/speed/probes"
      taskset -c "${pairs[0]}" "$build/logit_probe" "$model" "$probe/prefix.txt" "$probe/prompt.txt" \
        "$probe/schema.txt" "$probe/a.txt" "$probe/b.txt" 2 >"$kept.tmp" 2>&1 || true
      mv "$kept.tmp" "$kept"
    fi
    scores=$(cat "$kept")
    python3 -c 'import json, sys; t = json.load(open(sys.argv[1])); t[sys.argv[2]] = sys.argv[3]; json.dump(t, open(sys.argv[1], "w"))' \
      "$ties" "$screen" "$scores"
  done
fi
python3 "$root/bench/capture_speed_summary.py" --ties "$ties" "${reports[@]}"
