#!/usr/bin/env bash
# The arm64 program under qemu-user: cross-builds it (scripts/build_arm64.sh),
# checks that its fill gives the same bytes as every fill path of this
# machine's build, then runs the Linux end-to-end tests against it:
#   scripts/check_arm64.sh
# The tests come from the test build (the tests preset, build/test, built
# by the Linux step): tests/runner.h runs the arm64 program under qemu for
# the tests labelled arm64, which skip unless BRIMFOLD_ARM64 and
# BRIMFOLD_QEMU are set. By hand, once both are built:
#   BRIMFOLD_QEMU=$(command -v qemu-aarch64-static) ctest --preset arm64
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

# The end-to-end tests, the docs' samples among them; the unit tests ran
# on this machine already. The arm64 test preset names the program.
BRIMFOLD_QEMU=$qemu presetTests build/arm64/ctest.log arm64
echo "arm64 build and tests under qemu: ${SECONDS} s"
