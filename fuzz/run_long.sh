#!/usr/bin/env bash
# A longer fuzzing run of every target (or of those named), one at a time:
#   fuzz/run_long.sh [SECONDS [TARGET...]]      (60 seconds each by default)
# Prints the executions and the coverage of each target; see fuzz/run.sh.
# Each run has a random seed and builds on the inputs the last ones found.
set -euo pipefail
seconds=${1:-60}
shift || true
exec "$(dirname "$0")/run.sh" "$seconds" "$@"
