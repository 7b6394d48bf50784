#!/usr/bin/env bash
# The arm64 program and its own suite under qemu-user: cross-builds both
# (scripts/build_arm64.sh, the arm64 preset, build/arm64), checks that its
# fill gives the same bytes as every fill path of this machine's build, then
# runs the arm64 test programs under qemu-user, ctest's emulator: the unit
# tests, the POSIX platform's and the end-to-end cases of the arm64 program.
#   scripts/check_arm64.sh
# By hand, once it is built: ctest --preset arm64
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/deps.sh
. scripts/quiet.sh
ensureStepPackages arm64
testBuild=$(presetDir tests)

program=$(scripts/build_arm64.sh)
# qemu-user's emulator, else qemu-user-static's (the one ./test installs),
# the same program linked statically.
qemu=$(command -v qemu-aarch64 qemu-aarch64-static | head -n1) || true
[[ -n $qemu ]] || { echo "check_arm64: no qemu-aarch64 or qemu-aarch64-static" >&2; exit 1; }
echo "arm64 program: $program ($(file -b "$program" | cut -d, -f1-2))"

# The same seed gives the same stream on every path, the last fill a partial
# one: 32 MiB and 1000 bytes. random_stream is linked against Debian's arm64
# libraries, which qemu finds through -L.
quietly "$testBuild/random_stream.log" cmake --build --preset tests --target random_stream
bytes=$((32 * 1024 * 1024 + 1000))
want=$("$qemu" -L /usr/aarch64-linux-gnu build/arm64/random_stream 2026 portable "$bytes" 2>build/arm64/random_stream.err |
  sha256sum) || { cat build/arm64/random_stream.err >&2; exit 1; }
for path in portable avx2 avx512; do
  if ! got=$("$testBuild/random_stream" 2026 "$path" "$bytes" 2>/dev/null | sha256sum); then
    echo "fill path $path: not on this CPU"
    continue
  fi
  if [[ $got != "$want" ]]; then
    echo "the arm64 fill differs from the $path path of this machine" >&2
    exit 1
  fi
  echo "fill path $path: the same $bytes bytes as on arm64"
done

# The arm64 suite, the docs' samples among them, through the toolchain's
# emulator (cmake/aarch64-linux-gnu.cmake).
presetTests build/arm64/ctest.log arm64
echo "arm64 build and tests under qemu: ${SECONDS} s"
