# Cross-builds the Linux arm64 (aarch64) program with Debian's
# g++-aarch64-linux-gnu (the arm64 preset, in build/arm64):
#   cmake --preset arm64 && cmake --build --preset arm64
# The result is brimfold, linked against Debian's arm64 libraries (for the
# .deb), and static/brimfold, which runs on any arm64 Linux, and here under
# qemu-user (scripts/build_arm64.sh does both); and the tests, which
# ctest --preset arm64 runs under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(_arm64 aarch64-linux-gnu)
find_program(BRIMFOLD_ARM64_CXX NAMES ${_arm64}-g++ REQUIRED)
find_program(BRIMFOLD_ARM64_CC NAMES ${_arm64}-gcc REQUIRED)
set(CMAKE_CXX_COMPILER ${BRIMFOLD_ARM64_CXX})
set(CMAKE_C_COMPILER ${BRIMFOLD_ARM64_CC})

set(CMAKE_FIND_ROOT_PATH /usr/${_arm64})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest, GoogleTest's listing of the tests and try_run go through qemu-user
# when it is installed, which finds Debian's arm64 libraries through -L.
find_program(BRIMFOLD_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
if(BRIMFOLD_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BRIMFOLD_QEMU_AARCH64} -L /usr/${_arm64})
endif()
