#!/usr/bin/env bash
# clang-format on all C++ files, which must be formatted as .clang-format
# says, then clang-tidy on the program's sources (the checks in .clang-tidy,
# every finding an error). The format check takes a second and fails at once:
#   scripts/check_lint.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/deps.sh
ensurePackages clang-tidy-14 clang-format-14 g++ cmake make libgtest-dev zlib1g-dev

shopt -s nullglob
formatted=(src/*.cpp src/*.h tests/*.cpp tests/*.h fuzz/*.cpp fuzz/*.h bench/*.cpp bench/*.h)
if ! clang-format-14 --dry-run -Werror "${formatted[@]}"; then
  echo "clang-format: the files above are not formatted (clang-format-14 -i FILE...)" >&2
  exit 1
fi
echo "clang-format: ${#formatted[@]} files formatted"

sources=()
for f in src/*.cpp; do
  # The Windows platform unit needs the Windows headers.
  [[ $f == src/platform_windows.cpp ]] || sources+=("$f")
done
# The compile commands of the sanitizer build serve; configuring is enough.
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DBRIMFOLD_SANITIZE=ON \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
if ! printf '%s\n' "${sources[@]}" |
  xargs -P2 -n1 clang-tidy-14 -p build/asan --quiet >build/asan/clang-tidy.log 2>&1; then
  grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed |^Use -header-filter|^Use -system-headers' \
    build/asan/clang-tidy.log >&2
  echo "clang-tidy found problems" >&2
  exit 1
fi
echo "clang-format and clang-tidy: ${SECONDS} s"
