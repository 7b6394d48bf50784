#!/usr/bin/env bash
# The Windows program (scripts/build_windows.sh, in build/win) and its
# end-to-end tests under Wine, which are part of the Linux build's test
# program (build/test, built here when it is not up to date):
#   scripts/check_windows.sh
# The Wine prefix is made on the first run (scripts/setup_wine.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/deps.sh
. scripts/quiet.sh
ensurePackages g++ cmake make libgtest-dev zlib1g-dev g++-mingw-w64-x86-64-posix wine64 wine ccache
unset BRIMFOLD_ARM64 BRIMFOLD_QEMU
# WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES and WINE, the loader.
. scripts/wine_env.sh

exe=$(scripts/build_windows.sh build/win)
cmakeBuild build/test -DCMAKE_BUILD_TYPE=Release -- --target brimfold_tests
# tests/wine_e2e_test.cpp finds the .exe and the loader through these two.
BRIMFOLD_EXE=$exe BRIMFOLD_WINE=$WINE runTests build/win/ctest.log build/test -L '^wine$'
