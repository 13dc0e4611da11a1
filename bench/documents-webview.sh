#!/usr/bin/env bash
# Peak web-process memory and seconds per megabyte of every document reader, measured in the
# web view through `vellumkite read` (see bench/documents_webview.py for the cases).
#   bench/documents-webview.sh [EXECUTABLE] [--only NAME,...] [--timeout S] [--cap MB]
# EXECUTABLE defaults to build/vellumkite. Runs under its own Xvfb, pinned to two CPUs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$here/../build/vellumkite
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  exe=$1
  shift
fi
[ -x "$exe" ] || { echo "no executable at $exe: run make build first" >&2; exit 1; }
exec taskset -c "${VK_BENCH_CPUS:-0,1}" xvfb-run -a -s "-screen 0 1280x800x24" \
  python3 "$here/documents_webview.py" "$exe" "$@"
