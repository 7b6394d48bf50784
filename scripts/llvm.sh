# Sourced by scripts/deps.sh (the packages of each step) and the scripts that
# use LLVM (clang-format, clang-tidy, clang and its libFuzzer runtime), and
# run by cmake/clang.cmake (the fuzz build's compiler): the one place that
# names its version.
# LLVM_VERSION is the newest version whose clang-format, clang-tidy and
# clang++ are all installed, or 14 (Debian 12's) when none is; setting
# LLVM_VERSION picks one.
if [[ -z ${LLVM_VERSION:-} ]]; then
  LLVM_VERSION=14
  for _llvmTool in /usr/bin/clang-format-[0-9]*; do
    _llvmV=${_llvmTool##*-}
    if [[ $_llvmV =~ ^[0-9]+$ ]] && ((_llvmV > LLVM_VERSION)) &&
      [[ -x /usr/bin/clang-tidy-$_llvmV && -x /usr/bin/clang++-$_llvmV ]]; then
      LLVM_VERSION=$_llvmV
    fi
  done
  unset _llvmTool _llvmV
fi
