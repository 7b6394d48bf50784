#!/usr/bin/env bash
# clang-format on all C++ files, which must be formatted as .clang-format
# says, then clang-tidy on the program's sources (the checks in .clang-tidy,
# every finding an error). The format check takes a second and fails at once:
#   scripts/check_lint.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/deps.sh
. scripts/quiet.sh
. scripts/llvm.sh
ensurePackages "clang-tidy-$LLVM_VERSION" "clang-format-$LLVM_VERSION" g++ cmake make libgtest-dev zlib1g-dev \
  g++-mingw-w64-x86-64

shopt -s nullglob
formatted=(src/*.cpp src/*.h tests/*.cpp tests/*.h fuzz/*.cpp fuzz/*.h bench/*.cpp bench/*.h)
if ! "clang-format-$LLVM_VERSION" --dry-run -Werror "${formatted[@]}"; then
  echo "clang-format: the files above are not formatted (clang-format-$LLVM_VERSION -i FILE...)" >&2
  exit 1
fi
echo "clang-format $LLVM_VERSION: ${#formatted[@]} files formatted"

sources=()
for f in src/*.cpp; do
  # The Windows platform unit needs the Windows headers: see below.
  [[ $f == src/platform_windows.cpp ]] || sources+=("$f")
done
# It is checked as the mingw-w64 cross build compiles it: its target, the
# Windows headers and the cross compiler's C++ library (clang's own
# intrinsics, which GCC's are not).
winFlags=(--target=x86_64-w64-mingw32 -std=c++20 -nostdinc++ -Isrc -Wall -Wextra)
while read -r dir; do
  if [[ $dir == */c++* ]]; then winFlags+=(-isystem "$dir"); fi
done < <("$(command -v x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++ | head -n1)" \
  -E -x c++ - -v </dev/null 2>&1 | sed -n 's/^ \(\/.*\)$/\1/p')
# The compile commands of the sanitizer build serve; configuring is enough.
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DBRIMFOLD_SANITIZE=ON \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
# Each file's "[N/M] FILE" line in the log shows how far it has come.
tidy() {
  local total=$((${#sources[@]} + 1)) status=0 win
  echo "[1/$total] src/platform_windows.cpp"
  "clang-tidy-$LLVM_VERSION" --quiet src/platform_windows.cpp -- "${winFlags[@]}" &
  win=$!
  for i in "${!sources[@]}"; do echo "$((i + 2))/$total ${sources[i]}"; done |
    xargs -P2 -L1 sh -c 'echo "[$1] $2" && exec "clang-tidy-$0" -p build/asan --quiet "$2"' \
      "$LLVM_VERSION" || status=1
  wait "$win" || status=1
  return "$status"
}
quietly build/asan/clang-tidy.log tidy || { echo "clang-tidy found problems" >&2; exit 1; }
echo "clang-tidy $LLVM_VERSION: $((${#sources[@]} + 1)) files clean; clang-format and clang-tidy: ${SECONDS} s"
