#!/usr/bin/env bash
# Cross-builds brimfold.exe for 64-bit Windows with mingw-w64 (the win
# preset, in build/win), installing the compiler when it is missing, and
# checks that the .exe runs on its own:
#   scripts/build_windows.sh
# Prints the path of the .exe on stdout; everything else goes to stderr.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"
. "$root/scripts/quiet.sh"
build=$(presetDir win)
ensureStepPackages win-build >&2

presetBuild win >&2
exe="$build/brimfold.exe"

# Only DLLs that come with every Windows may be imported; a mingw runtime DLL
# (libstdc++-6, libgcc_s_seh-1, libwinpthread-1) would have to be shipped
# beside the .exe.
dump=$(x86_64-w64-mingw32-objdump -p "$exe")
bad=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump" |
  grep -viE '^(kernel32|msvcrt|shell32|user32|advapi32|ntdll|ucrtbase|api-ms-win-.*)\.dll$' || true)
if [[ -n "$bad" ]]; then
  echo "build_windows: $exe needs DLLs that Windows lacks: $bad" >&2
  exit 1
fi

# Without its manifest the .exe would lose longPathAware and run with a
# compatibility guess about its Windows version.
if ! grep -q 'longPathAware' "$exe"; then
  echo "build_windows: $exe has no application manifest" >&2
  exit 1
fi

# 64-bit Windows keeps the stack 16-byte aligned and g++ cannot realign it,
# so an aligned AVX move on the stack would fault on some calls.
aligned=$(x86_64-w64-mingw32-objdump -d --no-show-raw-insn "$exe" |
  grep -E 'vmov(dqa|dqa32|dqa64|aps|apd)[[:space:]].*%[yz]mm' | grep -E '\(%r[sb]p' || true)
if [[ -n "$aligned" ]]; then
  echo "build_windows: aligned AVX moves on the stack in $exe:" >&2
  echo "$aligned" >&2
  exit 1
fi

echo "$exe"
