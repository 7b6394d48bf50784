#!/usr/bin/env bash
# clang-format on all C++ files, which must be formatted as .clang-format
# says, then the forge's workflows through actionlint and action-validator
# (scripts/check_workflows.sh), then clang-tidy on the program's sources
# (the checks in .clang-tidy, every finding an error). The format check
# takes a second and fails at once; the workflows' check, under a second.
# A source found clean before with exactly the inputs it has now is not
# checked again (scripts/tidy_cached.sh), which CMake's own clang-tidy
# setting (CMAKE_CXX_CLANG_TIDY) cannot do: it checks every unit it compiles,
# every time, and the Windows units only in a Windows build:
#   scripts/check_lint.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/deps.sh
. scripts/quiet.sh
ensureStepPackages lint

shopt -s nullglob
formatted=(src/*.cpp src/*.h src/*/*.cpp src/*/*.h tests/*.cpp tests/*.h fuzz/*.cpp fuzz/*.h
  bench/*.cpp bench/*.h)
if ! "clang-format-$LLVM_VERSION" --dry-run -Werror "${formatted[@]}"; then
  echo "clang-format: the files above are not formatted (clang-format-$LLVM_VERSION -i FILE...)" >&2
  exit 1
fi
echo "clang-format $LLVM_VERSION: ${#formatted[@]} files formatted"
scripts/check_workflows.sh

# The units that only Windows builds need the Windows headers: see below.
# Every other unit is checked as the sanitizer build compiles it.
windows=(src/windows/*.cpp)
sources=("${windows[@]}" src/*.cpp src/posix/*.cpp)
# They are checked as the mingw-w64 cross build compiles them: its target,
# the Windows headers and the cross compiler's C++ library (clang's own
# intrinsics, which GCC's are not).
winFlags=(--target=x86_64-w64-mingw32 -std=c++20 -nostdinc++ -Isrc -Wall -Wextra)
while read -r dir; do
  if [[ $dir == */c++* ]]; then winFlags+=(-isystem "$dir"); fi
done < <("$(command -v x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++ | head -n1)" \
  -E -x c++ - -v </dev/null 2>&1 | sed -n 's/^ \(\/.*\)$/\1/p')
# The compile commands of the sanitizer build serve; configuring is enough.
cmake --preset asan >/dev/null
# tidyOne N/TOTAL FILE: clang-tidy on FILE with its flags, through the cache
# of clean results (scripts/tidy_cached.sh). Its "[N/TOTAL] FILE" line in the
# log shows how far the check has come.
tidyOne() {
  local f
  echo "[$1] $2"
  for f in "${windows[@]}"; do
    [[ $2 != "$f" ]] || exec scripts/tidy_cached.sh "$2" -- "${winFlags[@]}"
  done
  exec scripts/tidy_cached.sh "$2" -p build/asan
}
tidy() {
  local i
  # The Windows units first: the platform unit takes longest.
  for i in "${!sources[@]}"; do printf '%s\n' "$((i + 1))/${#sources[@]}" "${sources[i]}"; done |
    xargs -d '\n' -n2 -P2 bash -c "$(declare -p windows winFlags LLVM_VERSION); $(declare -f tidyOne)"'
      tidyOne "$@"' tidyOne
}
quietly build/asan/clang-tidy.log tidy || { echo "clang-tidy found problems" >&2; exit 1; }
cached=$(grep -c ': clean before with the same inputs$' build/asan/clang-tidy.log || true)
echo "clang-tidy $LLVM_VERSION: ${#sources[@]} files clean ($cached as before with the same inputs);" \
  "clang-format, the workflows and clang-tidy: ${SECONDS} s"
