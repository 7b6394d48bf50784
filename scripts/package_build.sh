#!/usr/bin/env bash
# Builds every package: the Linux .deb and .tar.gz for x86-64 (build/pkg)
# and for arm64 (build/arm64), and the Windows .zip (build/win); or those of
# one KIND:
#   scripts/package_build.sh [--without-tests] [x86-64|arm64|windows]
# All three kinds are built side by side, as the targets "built" and
# "built-without-tests" of scripts/packages.ninja, which ninja runs.
# The x86-64 programs are those of build/test, the Release build of the
# Linux step, built here when it is not up to date: its tests are no part of
# the packages, and the programs are the same bytes as in a build without
# them, which scripts/package_rebuild.sh checks. --without-tests builds
# them in build/pkg, with the tests off, as HACKING.md shows: the second
# build of the rebuild check is made so.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/deps.sh
. scripts/quiet.sh
usage="usage: scripts/package_build.sh [--without-tests] [x86-64|arm64|windows]"
withoutTests=""
if [[ ${1:-} == --without-tests ]]; then
  withoutTests=-without-tests
  shift
fi
(($# <= 1)) || { echo "$usage" >&2; exit 2; }
# All that the three builds need, before they start side by side.
ensureStepPackages packages
if (($# == 0)); then
  exec ninja -f scripts/packages.ninja "built$withoutTests"
fi

# pack BUILD-DIR PACKAGE-DIR GENERATORS: cpack with BUILD-DIR's settings,
# the packages into PACKAGE-DIR.
pack() {
  mkdir -p "$2"
  rm -f "$2"/brimfold*.deb "$2"/brimfold*.tar.gz "$2"/brimfold*.zip "$2"/*.sha256
  quietly "$2/cpack.log" bash -c 'cd "$1" && cpack -G "$3" -B "$2"' cpack "$root/$1" "$root/$2" "$3"
}

case $1 in
  arm64)
    from=build/arm64
    scripts/build_arm64.sh >/dev/null
    pack "$from" build/arm64 "DEB;TGZ"
    ;;
  windows)
    from=build/win
    scripts/build_windows.sh >/dev/null
    pack "$from" build/win ZIP
    ;;
  x86-64)
    if [[ -n $withoutTests ]]; then
      from=build/pkg
      quietly build/pkg.log cmake -S . -B "$from" -DBRIMFOLD_CCACHE=ON -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
      quietly build/pkg.log cmake --build "$from" -j2 --target brimfold brimfold_static
    else
      # The Linux step's build, as that step configures it.
      from=build/test
      presetBuild tests --target brimfold brimfold_static
    fi
    pack "$from" build/pkg "DEB;TGZ"
    ;;
  *)
    echo "$usage" >&2
    exit 2
    ;;
esac
echo "$1 packages built from $from: ${SECONDS} s"
