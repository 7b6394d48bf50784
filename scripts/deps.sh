#!/usr/bin/env bash
# Sourced by ./run, ./test and the scripts: the Debian packages each step
# needs, the one place that lists them, and how the missing ones go in.
#   ensureStepPackages STEP...
# installs what the steps need and is missing, all in one apt step
# (ensurePackages PKG... for the packages named). apt's and
# dpkg's output goes to build/apt.log, shown only when the step fails;
# meanwhile the step shows how far apt has come as every step does
# (scripts/quiet.sh). Recommended packages stay out: most of them are the
# ones Wine recommends for sound, video and graphics, which a console
# program never loads, and the Wine tests pass in a Wine prefix made
# without them.
#   missingPackages PKG...
# prints those of them that are not installed, one a line.
#   scripts/deps.sh STEP...
# run as a command, installs what the steps need, as ensureStepPackages
# does; so a forge's Windows runner installs its MSYS2 packages (below).

. "$(dirname "${BASH_SOURCE[0]}")/llvm.sh"
# Each step's list names all it needs, also what another list names: a step
# run alone installs what it needs, and nothing more.
declare -A stepPackages=(
  [run]="g++ cmake make"
  # ./test's own: ninja runs its steps (scripts/test.ninja), GNU time times
  # each.
  [test]="ninja-build time"
  [lint]="python3 clang-format-$LLVM_VERSION clang-tidy-$LLVM_VERSION clang-$LLVM_VERSION g++ cmake make
    libgtest-dev zlib1g-dev g++-mingw-w64-x86-64-posix ccache"
  [linux]="g++ cmake make libgtest-dev zlib1g-dev tmux time ccache"
  [wine]="g++-mingw-w64-x86-64-posix wine64 wine"
  [windows]="g++ cmake make libgtest-dev zlib1g-dev tmux time g++-mingw-w64-x86-64-posix wine64
    wine ccache googletest libz-mingw-w64-dev"
  [sanitized]="g++ cmake make libgtest-dev zlib1g-dev tmux time ccache"
  [fuzz]="clang-$LLVM_VERSION libclang-rt-$LLVM_VERSION-dev cmake make ccache"
  [packages]="g++ cmake make dpkg-dev zip ccache g++-aarch64-linux-gnu g++-mingw-w64-x86-64-posix
    man-db lintian qemu-user-static googletest libz-mingw-w64-dev wine64 wine ninja-build"
  [arm64]="g++-aarch64-linux-gnu qemu-user-static cmake make ccache googletest"
  # The cross builds, which the Windows, package and arm64 steps make: the
  # programs and their tests, GoogleTest built from its sources by the same
  # compiler; their emulators, which ctest runs the tests through.
  [win-build]="g++-mingw-w64-x86-64-posix cmake make ccache googletest libz-mingw-w64-dev wine64 wine"
  [arm64-build]="g++-aarch64-linux-gnu cmake make ccache googletest qemu-user-static"
  [bench]="g++ cmake make fio openssl time bc libbenchmark-dev gnuplot-nox"
  # The checkers of the forge's workflows (scripts/check_workflows.sh) run on
  # node; ensureNode installs these only where there is no node and npm.
  [node]="nodejs npm"
)

# On Windows, in MSYS2's MINGW64 shell (the forge's Windows runner,
# .github/workflows/ci.yml), the lists are MSYS2's packages, which pacman
# installs: the native Windows build and its tests (the win-native preset)
# with MSYS2's mingw-w64 compiler, CMake, Ninja, GoogleTest and zlib.
declare -A msys2Packages=(
  [win-native]="mingw-w64-x86_64-gcc mingw-w64-x86_64-cmake mingw-w64-x86_64-ninja
    mingw-w64-x86_64-gtest mingw-w64-x86_64-zlib"
)
if [[ -n ${MSYSTEM:-} ]]; then _packageTable=msys2Packages; else _packageTable=stepPackages; fi

missingPackages() {
  if [[ $_packageTable == msys2Packages ]]; then
    # pacman -T prints each one that is not installed, and fails when any is.
    pacman -T "$@" || true
    return
  fi
  local pkg status
  local -A installed=()
  # One dpkg-query for all of them; it names only the packages it knows.
  while read -r pkg status; do
    [[ $status != installed ]] || installed[$pkg]=1
  done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "$@" 2>/dev/null || true)
  for pkg in "$@"; do
    [[ -n ${installed[$pkg]:-} ]] || echo "$pkg"
  done
}

# stepPackageList VAR STEP...: sets the array VAR to what the steps need,
# each package once.
stepPackageList() {
  local -n _list=$1 _table=$_packageTable
  local step pkg
  local -A seen=()
  shift
  _list=()
  for step in "$@"; do
    [[ -n ${_table[$step]:-} ]] || { echo "deps: no step $step in $_packageTable" >&2; return 1; }
    for pkg in ${_table[$step]}; do
      [[ -n ${seen[$pkg]:-} ]] || _list+=("$pkg")
      seen[$pkg]=1
    done
  done
}

ensureStepPackages() {
  local wanted=()
  stepPackageList wanted "$@"
  ensurePackages "${wanted[@]}"
}

ensurePackages() {
  local missing=()
  mapfile -t missing < <(missingPackages "$@")
  ((${#missing[@]} == 0)) && return 0
  local tool=apt install=_aptInstall sudo=()
  if [[ $_packageTable == msys2Packages ]]; then
    tool=pacman install=_pacmanInstall
  elif [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "need root (or sudo) to install: ${missing[*]}" >&2; return 1; }
    sudo=(sudo)
  fi
  declare -F quietly >/dev/null || . "$(dirname "${BASH_SOURCE[0]}")/quiet.sh"
  local log=$_quietRoot/build/$tool.log
  echo "installing: ${missing[*]} ($tool's output: ${log})" >&2
  _aptInstall() {
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q &&
      "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
        --no-install-recommends "${missing[@]}"
  }
  # pacman, without questions (--noconfirm), leaving alone what is installed
  # (--needed), after fetching the package lists (-y): a runner's lists are
  # as old as its image, and the files they name may be gone from the
  # mirrors. A partial upgrade, which MSYS2 advises against, is safe for
  # these: the runner's image brings no mingw-w64 packages, so that all of
  # them come from the same new lists, and none is linked with MSYS2's own
  # runtime.
  _pacmanInstall() { pacman -Sy --noconfirm --needed "${missing[@]}"; }
  quietly "$log" "$install" >&2 ||
    { echo "installing ${missing[*]} failed; $tool's output is above and in $log" >&2; return 1; }
}

# ensureNode: node and npm. A machine that has both keeps them: NodeSource's
# nodejs package holds its own npm, and Debian's npm would conflict with it;
# a forge's runner has its own node, outside dpkg.
ensureNode() {
  command -v node >/dev/null && command -v npm >/dev/null || ensureStepPackages node
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  set -euo pipefail
  (($# > 0)) || { echo "usage: scripts/deps.sh STEP..." >&2; exit 2; }
  ensureStepPackages "$@"
fi
