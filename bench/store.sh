#!/usr/bin/env bash
# Benchmark of the captures store: listCaptures with a two-term search over 10,000
# entries of about 200 words, and saving a 50-block part. First the UI half (the store
# module on SQLite compiled to WebAssembly), then the host half (the sql:* commands
# through the command registry and the SQL store on a database file).
# Needs a built core library: cmake --build DIR --target vellumkite_core.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

echo "== UI store on sql.js"
(cd "$root/ui" && npx vite-node ../bench/store.ts)

core=$(ls -t "$root"/build/libvellumkite_core.a "$root"/build-*/libvellumkite_core.a 2>/dev/null | head -n1 || true)
if [ -z "$core" ]; then
  echo "No core library found: build one first (cmake --build DIR --target vellumkite_core)." >&2
  exit 1
fi
dir=$(dirname "$core")
bin=$dir/bench-vellumkite-store
if [ ! -x "$bin" ] || [ "$core" -nt "$bin" ] || [ "$root/bench/store.cpp" -nt "$bin" ]; then
  echo "building $bin" >&2
  g++ -std=c++20 -O2 -I"$root/src" -I"$dir/generated" "$root/bench/store.cpp" \
    "$core" "$dir/libvellumkite_migrations.a" $(pkg-config --libs sqlite3) -pthread -o "$bin"
fi
echo "== Host SQL store through the command registry"
"$bin"
