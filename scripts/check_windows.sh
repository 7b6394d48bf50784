#!/usr/bin/env bash
# The Windows program (scripts/build_windows.sh, the win preset, in
# build/win) and its end-to-end tests under Wine, which are part of the Linux
# build's test program (build/test, built here when it is not up to date):
#   scripts/check_windows.sh
# The Wine prefix is made on the first run (scripts/setup_wine.sh).
# By hand, once brimfold.exe is built: . scripts/wine_env.sh && ctest --preset win
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/deps.sh
. scripts/quiet.sh
ensureStepPackages windows
unset BRIMFOLD_ARM64 BRIMFOLD_QEMU
# WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES, and the loader in WINE and
# BRIMFOLD_WINE, where tests/wine_e2e_test.cpp finds it; the win test preset
# names the .exe (BRIMFOLD_EXE).
. scripts/wine_env.sh

scripts/build_windows.sh >/dev/null
presetBuild tests --target brimfold_tests
presetTests build/win/ctest.log win
