#!/usr/bin/env bash
# Each libFuzzer target in fuzz/ for 6 seconds with a fixed seed, so that a
# run can be repeated (fuzz/run.sh tells how; fuzz/run_long.sh runs them
# longer with random seeds):
#   scripts/check_fuzz.sh [--build-only]
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ${1:-} == --build-only ]]; then
  exec fuzz/run.sh --build-only
fi
exec fuzz/run.sh --seed 2026 6
