#!/usr/bin/env bash
# The package step of ./test: the packages of each kind, then the checks of
# them, each a script that also runs alone, as the jobs of
# scripts/packages.ninja, which ninja runs side by side and lists:
#   scripts/check_packages.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
# All that the jobs need, ninja among it, before they start side by side.
ensureStepPackages packages
exec ninja -f scripts/packages.ninja
