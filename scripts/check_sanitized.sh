#!/usr/bin/env bash
# The whole test suite once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (the asan preset, in build/asan); the end-to-end
# tests then run the sanitized program too. Any report fails the run
# (tests/sanitizer_options.cpp):
#   scripts/check_sanitized.sh [--build-only]
# By hand: cmake --preset asan && cmake --build --preset asan && ctest --preset asan
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/deps.sh
. scripts/quiet.sh
ensureStepPackages sanitized

if [[ ${1:-} == --build-only ]]; then
  presetBuild asan
  exit
fi

# The Windows program is not sanitized, and its tests under Wine ran already;
# the arm64 tests have a step of their own.
echo "Wine and arm64 tests skipped here: brimfold.exe and the arm64 program are not" \
  "sanitized builds, and they have their own steps"
unset BRIMFOLD_EXE BRIMFOLD_WINE BRIMFOLD_ARM64 BRIMFOLD_QEMU
presetBuild asan
presetTests build/asan/ctest.log asan

echo "sanitizer build and tests: ${SECONDS} s"
