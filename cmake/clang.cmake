# The fuzz build's compiler (the fuzz preset): clang++ of the LLVM version
# that scripts/llvm.sh picks, the one place that names it, so that the fuzz
# targets, clang-format and clang-tidy are of one LLVM.
execute_process(
  COMMAND bash -c ". scripts/llvm.sh && echo \"$LLVM_VERSION\""
  WORKING_DIRECTORY "${CMAKE_CURRENT_LIST_DIR}/.."
  OUTPUT_VARIABLE _brimfold_llvm OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
find_program(BRIMFOLD_CLANGXX NAMES clang++-${_brimfold_llvm} REQUIRED)
set(CMAKE_CXX_COMPILER ${BRIMFOLD_CLANGXX})
