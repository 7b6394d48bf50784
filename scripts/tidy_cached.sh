#!/usr/bin/env bash
# clang-tidy on one file, unless the file was found clean before with exactly
# the inputs it has now:
#   scripts/tidy_cached.sh FILE -p BUILD-DIR   its flags from BUILD-DIR's compile database
#   scripts/tidy_cached.sh FILE -- FLAGS...    these flags
# The inputs are what clang-tidy reads: the file as the preprocessor sees it
# (every file it takes in, byte for byte, and the macros in force), the
# flags, every .clang-tidy from the file's folder up, and clang-tidy itself
# (the size and time of its program and of the libraries it loads, as
# ccache knows a compiler). A clean result is kept as an empty file named by
# a hash of all of them, in ${XDG_CACHE_HOME:-~/.cache}/brimfold/clang-tidy,
# for two months after its last use; a finding is never kept, so a file
# with one is checked every time. When the inputs cannot be read (the
# preprocessor fails), clang-tidy runs and nothing is kept. Exits with
# clang-tidy's status, 0 for a clean result found in the cache.
# LLVM_VERSION names the version (scripts/llvm.sh picks it when unset).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: scripts/tidy_cached.sh FILE (-p BUILD-DIR | -- FLAGS...)"
(($# >= 2)) || { echo "$usage" >&2; exit 2; }
[[ -n ${LLVM_VERSION:-} ]] || . "$root/scripts/llvm.sh"
file=$1
shift
tidy=(clang-tidy-"$LLVM_VERSION" --quiet)
cacheDir=${XDG_CACHE_HOME:-$HOME/.cache}/brimfold/clang-tidy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The compile commands clang-tidy will use, each as a line of words separated
# by NUL into $work/commands.<n>, with the folder it runs in first.
commands=0
case $1 in
  -p)
    [[ $# == 2 ]] || { echo "$usage" >&2; exit 2; }
    tidy+=(-p "$2" "$file")
    # clang-tidy runs every command that names the file. An entry gives its
    # command as "arguments", or as "command", quoted for the shell (CMake's
    # way), which shlex splits as a POSIX shell does.
    commands=$(python3 - "$2/compile_commands.json" "$(realpath "$file")" "$work/commands" <<'PY'
import json, os, shlex, sys
database, want, out = sys.argv[1:]
n = 0
with open(database, encoding="utf-8") as f:
    for entry in json.load(f):
        path = os.path.join(entry["directory"], entry["file"])
        if os.path.realpath(path) != want:
            continue
        words = entry.get("arguments") or shlex.split(entry["command"])
        with open(f"{out}.{n}", "wb") as o:
            o.write(b"".join(os.fsencode(w) + b"\0" for w in [entry["directory"], *words]))
        n += 1
print(n)
PY
)
    ;;
  --)
    shift
    tidy+=("$file" -- "$@")
    printf '%s\0' "$PWD" compiler "$@" "$file" >"$work/commands.0"
    commands=1
    ;;
  *) echo "$usage" >&2; exit 2 ;;
esac

# preprocess N: the preprocessor's output for command N, with the macros it
# defines, into $work/pre.N; clang in the place of the compiler, and no
# output or dependency files.
preprocess() {
  local words=() args=() i
  mapfile -d '' -t words <"$work/commands.$1"
  for ((i = 2; i < ${#words[@]}; ++i)); do
    case ${words[i]} in
      -o | -MT | -MF | -MQ) i=$((i + 1)) ;;
      -c | -MD | -MMD) ;;
      *) args+=("${words[i]}") ;;
    esac
  done
  (cd "${words[0]}" && "clang++-$LLVM_VERSION" "${args[@]}" -E -dD -o "$work/pre.$1")
}

# key: prints the hash of every input, or fails when one cannot be read.
key() {
  local n program libraries dir
  program=$(readlink -f "$(command -v "clang-tidy-$LLVM_VERSION")")
  mapfile -t libraries < <(ldd "$program" | sed -n 's/.*=> \(\/[^ ]*\).*/\1/p')
  {
    echo "clang-tidy"
    stat -L -c '%n %s %Y' "$program" "${libraries[@]}"
    echo "arguments"
    printf '%s\n' "${tidy[@]}"
    echo "configuration"
    dir=$(dirname "$(realpath "$file")")
    while :; do
      if [[ -f $dir/.clang-tidy ]]; then
        echo "$dir/.clang-tidy"
        cat "$dir/.clang-tidy"
      fi
      [[ $dir != / ]] || break
      dir=$(dirname "$dir")
    done
    for ((n = 0; n < commands; ++n)); do
      echo "command $n"
      tr '\0' '\n' <"$work/commands.$n"
      preprocess "$n" || return 1
      cat "$work/pre.$n"
      # Every file the preprocessor entered, named in its line markers
      # relative to the folder the command runs in.
      echo "files"
      (
        cd "$(head -z -n1 "$work/commands.$n" | tr -d '\0')"
        sed -n 's/^# [0-9]* "\(.*\)".*/\1/p' "$work/pre.$n" | grep -v '^<' | LC_ALL=C sort -u |
          xargs -r -d '\n' sha256sum
      ) || return 1
    done
  } | sha256sum | cut -d' ' -f1
}

if ((commands == 0)); then
  echo "tidy_cached: $file is not in $2/compile_commands.json" >&2
  exit 1
fi
if ! hash=$(key 2>"$work/key.err"); then
  cat "$work/key.err"
  echo "$file: its inputs could not be read (above); clang-tidy runs, and nothing is kept"
  "${tidy[@]}"
  exit
fi
if [[ -e $cacheDir/$hash ]]; then
  touch "$cacheDir/$hash"
  echo "$file: clean before with the same inputs"
  exit 0
fi
"${tidy[@]}"
mkdir -p "$cacheDir"
: >"$cacheDir/$hash"
# A result not used for two months goes (each use touches it).
find "$cacheDir" -type f -mtime +60 -delete
