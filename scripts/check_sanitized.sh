#!/usr/bin/env bash
# The whole test suite once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in build/asan; the end-to-end tests then run the
# sanitized program too. Any report fails the run (tests/sanitizer_options.cpp):
#   scripts/check_sanitized.sh [--build-only]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/deps.sh
. scripts/quiet.sh
ensurePackages g++ cmake make libgtest-dev zlib1g-dev tmux time ccache

if [[ ${1:-} == --build-only ]]; then
  cmakeBuild build/asan -DCMAKE_BUILD_TYPE=Debug -DBRIMFOLD_SANITIZE=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
  exit
fi

# The Windows program is not sanitized, and its tests under Wine ran already;
# the arm64 tests have a step of their own.
echo "Wine and arm64 tests skipped here: brimfold.exe and the arm64 program are not" \
  "sanitized builds, and they have their own steps"
unset BRIMFOLD_EXE BRIMFOLD_WINE BRIMFOLD_ARM64 BRIMFOLD_QEMU
cmakeBuild build/asan -DCMAKE_BUILD_TYPE=Debug -DBRIMFOLD_SANITIZE=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
runTests build/asan/ctest.log build/asan -L '^native$'

echo "sanitizer build and tests: ${SECONDS} s"
