#!/usr/bin/env bash
# The Linux build (Release, in build/test) and its test suite: unit tests,
# end-to-end tests of the real program, the generator over the in-memory
# platform and the docs' samples. The Wine tests, built here too,
# run in scripts/check_windows.sh:
#   scripts/check_linux.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/deps.sh
. scripts/quiet.sh
ensurePackages g++ cmake make libgtest-dev zlib1g-dev tmux time ccache
# The tests run this machine's program; the other platforms have their steps.
unset BRIMFOLD_EXE BRIMFOLD_WINE BRIMFOLD_ARM64 BRIMFOLD_QEMU

cmakeBuild build/test -DCMAKE_BUILD_TYPE=Release
runTests build/test/ctest.log build/test -L '^native$'
