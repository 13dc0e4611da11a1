#!/usr/bin/env bash
# Runs every test: the host's (CTest, end-to-end checks under Xvfb included) and the UI's.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
status=0
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" || status=1
(cd ui && npx tsc --noEmit -p tsconfig.json && npm run --silent lint && npx vitest run) || status=1
exit $status
