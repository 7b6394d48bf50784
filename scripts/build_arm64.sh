#!/usr/bin/env bash
# Cross-builds a static brimfold for Linux on arm64 (aarch64) with Debian's
# g++-aarch64-linux-gnu, installing the compiler when it is missing, and
# checks that the result is a static aarch64 program:
#   scripts/build_arm64.sh [build-dir]     (default build/arm64)
# Prints the path of the program on stdout; everything else goes to stderr.
# Run it on arm64, or here with qemu-user: qemu-aarch64 PROGRAM ARGS...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/arm64}")
. "$root/scripts/deps.sh"
ensurePackages g++-aarch64-linux-gnu cmake make >&2

# Quiet when all is well; the whole output when the build fails. The log
# holds one linker warning: getpwuid in a static program needs glibc's NSS
# modules at run time. brimfold asks for its home directory that way only
# when HOME is unset, and falls back to /.logs when that fails too.
mkdir -p "$build"
log="$build/build.log"
{
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" &&
    cmake --build "$build" -j2 --target brimfold random_stream
} >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
program="$build/brimfold"

header=$(readelf -h -l "$program")
grep -q 'Machine:[[:space:]]*AArch64' <<<"$header" ||
  { echo "build_arm64: $program is not an aarch64 program" >&2; exit 1; }
if grep -q 'INTERP' <<<"$header"; then
  echo "build_arm64: $program is not static" >&2
  exit 1
fi
echo "$program"
