#!/usr/bin/env bash
# The Linux build (the tests preset: Release, in build/test) and its test
# suite: unit tests, end-to-end tests of the real program, the generator
# over the in-memory platform and the docs' samples. The Wine tests, built
# here too, run in scripts/check_windows.sh:
#   scripts/check_linux.sh
# By hand: cmake --preset tests && cmake --build --preset tests && ctest --preset tests
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/deps.sh
. scripts/quiet.sh
ensureStepPackages linux
# The tests run this machine's program; the other platforms have their steps.
unset BRIMFOLD_EXE BRIMFOLD_WINE BRIMFOLD_ARM64 BRIMFOLD_QEMU

presetBuild tests
presetTests build/test/ctest.log tests
