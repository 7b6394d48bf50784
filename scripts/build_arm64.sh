#!/usr/bin/env bash
# Cross-builds brimfold for Linux on arm64 (aarch64) with Debian's
# g++-aarch64-linux-gnu, installing the compiler when it is missing: a static
# program (for the .tar.gz, and the one to copy to a board) and one linked
# against Debian's arm64 libraries (for the .deb). Checks that both are
# aarch64 programs and that the static one is static:
#   scripts/build_arm64.sh      (the arm64 preset, in build/arm64)
# Prints the path of the static program on stdout; everything else goes to
# stderr. Run it on arm64, or here with qemu-user: qemu-aarch64 PROGRAM ARGS...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"
. "$root/scripts/quiet.sh"
build=$(presetDir arm64)
ensureStepPackages arm64-build >&2

presetBuild arm64 >&2
program="$build/static/brimfold"

for elf in "$program" "$build/brimfold"; do
  grep -q 'Machine:[[:space:]]*AArch64' <<<"$(readelf -h "$elf")" ||
    { echo "build_arm64: $elf is not an aarch64 program" >&2; exit 1; }
done
if readelf -l "$program" | grep -q 'INTERP'; then
  echo "build_arm64: $program is not static" >&2
  exit 1
fi
echo "$program"
