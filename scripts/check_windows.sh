#!/usr/bin/env bash
# The Windows program and its own suite (scripts/build_windows.sh, the win
# preset, in build/win), run under Wine as ctest's emulator: the unit tests,
# the Windows platform's and the end-to-end cases of brimfold.exe. Then the
# few Windows cases that only a Linux host can set up, which the Linux
# build's test program runs with brimfold.exe under Wine (build/test, built
# here when it is not up to date):
#   scripts/check_windows.sh
# The Wine prefix is made on the first run (scripts/setup_wine.sh).
# By hand, once both are built: ctest --preset win, and
# . scripts/wine_env.sh && ctest --preset wine
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/deps.sh
. scripts/quiet.sh
ensureStepPackages windows
unset BRIMFOLD_ARM64 BRIMFOLD_QEMU
# WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES, and the loader in WINE and
# BRIMFOLD_WINE, where tests/runner.h finds it for the Linux-hosted cases;
# the wine test preset names the .exe (BRIMFOLD_EXE).
. scripts/wine_env.sh

scripts/build_windows.sh >/dev/null
presetTests build/win/ctest.log win
presetBuild tests --target brimfold_tests
presetTests build/test/ctest-wine.log wine
