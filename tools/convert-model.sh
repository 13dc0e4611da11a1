#!/usr/bin/env bash
# Turns a Hugging Face model folder (safetensors, as snapshot_download leaves it) into a
# quantised GGUF file the inference program loads, with the converter and the quantiser of
# the same pinned llama.cpp source the product's inference program is built from. For
# benchmarks and for trying other models: the product itself never runs Python.
#
# Usage: tools/convert-model.sh MODEL_FOLDER OUT.gguf [TYPE]      (TYPE default Q4_K_M)
#
# The llama.cpp source and a Python virtual environment with the converter's pinned
# requirements (from PyPI) are kept in $VELLUMKITE_CONVERT_WORK, default
# ${XDG_CACHE_HOME:-$HOME/.cache}/vellumkite-convert, outside the clone; `llama-quantize`
# comes from the build cache (scripts/build-llama-completion.sh --cache-dir), built from the
# same source by the first build on the machine. The model's chat template is shown, since
# the product's prompts are written in ChatML.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
model=${1:?usage: $0 MODEL_FOLDER OUT.gguf [TYPE]}
out=${2:?usage: $0 MODEL_FOLDER OUT.gguf [TYPE]}
type=${3:-Q4_K_M}
work=${VELLUMKITE_CONVERT_WORK:-${XDG_CACHE_HOME:-$HOME/.cache}/vellumkite-convert}
[ -f "$model/config.json" ] || { echo "convert-model: $model has no config.json" >&2; exit 1; }
mkdir -p "$work" "$(dirname "$out")"

source_dir=$work/llama-src
"$root/scripts/build-llama-completion.sh" --source "$source_dir"

venv=$work/venv
if [ ! -x "$venv/bin/python" ]; then
  python3 -m venv "$venv"
fi
# The converter's requirement files, without their extra package index (a PyTorch mirror
# that PyPI's wheels make unnecessary); installing again costs a check only.
requirements=$work/requirements.txt
cat "$source_dir/requirements/requirements-convert_hf_to_gguf.txt" \
    "$source_dir/requirements/requirements-convert_legacy_llama.txt" |
  grep -v -e '^-r' -e '^--' -e '^#' -e '^ *$' >"$requirements"
"$venv/bin/pip" install --quiet --disable-pip-version-check -r "$requirements" safetensors

quantize=$("$root/scripts/build-llama-completion.sh" --cache-dir)/llama-quantize
[ -x "$quantize" ] || { echo "convert-model: no llama-quantize in the build cache; run make build first" >&2; exit 1; }

echo "convert-model: chat template of $(basename "$model"):" >&2
"$venv/bin/python" - "$model/tokenizer_config.json" <<'PY' >&2 || true
import json, sys
template = json.load(open(sys.argv[1])).get("chat_template") or "(none)"
print(template)
print("ChatML markers present:", "<|im_start|>" in template and "<|im_end|>" in template)
PY

scratch=$(mktemp -d "$work/convert.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
started=$(date +%s)
"$venv/bin/python" "$source_dir/convert_hf_to_gguf.py" "$model" --outtype f16 --outfile "$scratch/model-f16.gguf" >&2
converted=$(date +%s)
"$quantize" "$scratch/model-f16.gguf" "$scratch/model.gguf" "$type" >&2
mv "$scratch/model.gguf" "$out"
ended=$(date +%s)
echo "convert-model: $out ($(stat -c %s "$out") bytes, $type)" >&2
echo "convert-model: convert $((converted - started)) s, quantize $((ended - converted)) s" >&2
echo "sha256 $(sha256sum "$out" | cut -d' ' -f1)"
