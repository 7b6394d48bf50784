#!/usr/bin/env bash
# The whole test suite once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in build/asan; the end-to-end tests then run the
# sanitized program too. Any report fails the run (tests/sanitizer_options.cpp):
#   scripts/check_sanitized.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/deps.sh
ensurePackages g++ cmake make libgtest-dev zlib1g-dev tmux time

# The Windows program is not sanitized, and its tests under Wine ran already.
unset BRIMFOLD_EXE BRIMFOLD_WINE
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DBRIMFOLD_SANITIZE=ON \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build build/asan -j2
(cd build/asan && ctest --output-on-failure -j2 --timeout 600)
echo "sanitizer build and tests: ${SECONDS} s"
