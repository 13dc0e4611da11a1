#!/usr/bin/env bash
# Benchmark of the captures store: a two-term search over 10,000 entries of about 200
# words, as whole entries (listCaptures) and as the timeline's list items
# (listCaptureItems), and saving a 50-block part. First the UI half (the store module on
# SQLite compiled to WebAssembly), then the host half (the sql:* commands through the
# command registry and the SQL store on a database file, with the list items' statements
# as the UI half issues them).
# Builds its driver in the build folder ($VELLUMKITE_BUILD, else build/), which must be
# configured (make build, or cmake -S . -B build).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

queries=$(mktemp)
trap 'rm -f "$queries"' EXIT
echo "== UI store on sql.js"
(cd "$root/ui" && VELLUMKITE_LIST_QUERIES=$queries npx vite-node ../bench/store.ts)

build=${VELLUMKITE_BUILD:-$root/build}
cmake --build "$build" --target bench_store >&2
bin=$build/bench_store
echo "== Host SQL store through the command registry"
"$bin" "$queries"
