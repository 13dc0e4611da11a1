#!/usr/bin/env bash
# `vellumkite model status|download` without a display: the status record as JSON, the
# download's failure message on standard error with exit code 1, nothing on standard output.
set -euo pipefail
exe=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache
unset DISPLAY WAYLAND_DISPLAY
models=$XDG_DATA_HOME/com.vellumkite.app/models
file=qwen3-4b-instruct-2507-q4_k_m.gguf
expected='{"state":"%s","id":"qwen3-4b-instruct-2507","version":"q4_k_m-1","size":2497281120,"error":null}'
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$("$exe" model status)
[ "$out" = "$(printf "$expected" missing)" ] || fail "status with no files: $out"

mkdir -p "$models"
printf 'abc' >"$models/$file.part"
out=$("$exe" model status)
[ "$out" = "$(printf "$expected" partial)" ] || fail "status with a part: $out"
rm "$models/$file.part"

if "$exe" model 2>/dev/null; then fail "model without an action succeeded"; fi

# Nothing listens on port 1: three attempts (with the real 1 + 2 + 4 s waits), then the message.
set +e
VELLUMKITE_MODEL_URL=http://127.0.0.1:1/model.gguf "$exe" model download >"$home/out" 2>"$home/err"
code=$?
set -e
[ "$code" -eq 1 ] || fail "download exit code $code"
[ ! -s "$home/out" ] || fail "download printed on standard output: $(cat "$home/out")"
grep -q '^Could not reach the model download: .' "$home/err" || fail "download message: $(cat "$home/err")"
[ ! -e "$models/$file.part" ] || fail "a failed download left an empty part file"
echo "model command line: ok"
