#!/usr/bin/env bash
# Builds every package: the Linux .deb and .tar.gz for x86-64 (build/pkg)
# and for arm64 (build/arm64), and the Windows .zip (build/win):
#   scripts/package_build.sh [--without-tests]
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
. scripts/steps.sh
# All that the three builds need, before they start side by side.
ensureStepPackages packages

# pack BUILD-DIR PACKAGE-DIR GENERATORS: cpack with BUILD-DIR's settings,
# the packages into PACKAGE-DIR.
pack() {
  mkdir -p "$2"
  rm -f "$2"/brimfold*.deb "$2"/brimfold*.tar.gz "$2"/brimfold*.zip "$2"/*.sha256
  quietly "$2/cpack.log" bash -c 'cd "$1" && cpack -G "$3" -B "$2"' cpack "$root/$1" "$root/$2" "$3"
}
# The arm64 and the Windows packages are built in the background, each with
# its log (build/package-arm64.log, build/package-win.log), while the
# x86-64 ones are built here.
packArm64() { scripts/build_arm64.sh && pack build/arm64 build/arm64 "DEB;TGZ"; }
packWindows() { scripts/build_windows.sh && pack build/win build/win ZIP; }
alongside package-arm64 build/arm64/build.log packArm64
alongside package-win build/win/build.log packWindows

if [[ ${1:-} == --without-tests ]]; then
  x86=build/pkg
  quietly build/pkg.log cmake -S . -B "$x86" -DBRIMFOLD_CCACHE=ON -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
  quietly build/pkg.log cmake --build "$x86" -j2 --target brimfold brimfold_static
else
  # The Linux step's build, as that step configures it.
  x86=build/test
  presetBuild tests --target brimfold brimfold_static
fi
pack "$x86" build/pkg "DEB;TGZ"
after package-arm64 true
after package-win true
echo "packages built from $x86, build/arm64 and build/win: ${SECONDS} s"
