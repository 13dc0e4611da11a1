#!/usr/bin/env bash
# Disk space after a large retention sweep, before and after the store gives it back (the
# log checkpointed and cut, free pages returned; one VACUUM for a database of an earlier
# release, incremental after that). ROWS captures of about 4.6 KB (default 50,000, about
# 230 MB; 300,000 makes the 1.4 GB case) in a temporary folder on the disk of TMPDIR.
# Run pinned to two CPUs, e.g.: taskset -c 0,1 bench/store-space.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELLUMKITE_BUILD:-$root/build}
cmake --build "$build" --target bench_store_space >&2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench_store_space" "${ROWS:-50000}" "$work/store"
