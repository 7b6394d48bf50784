# Run by ctest before the tests (CTestCustom.cmake in the build folder):
# ctest shows a skipped test as "Skipped" and nothing more, so the reason
# the Wine and arm64 tests skip when run by hand is said here.
if("$ENV{BRIMFOLD_EXE}" STREQUAL "" OR "$ENV{BRIMFOLD_WINE}" STREQUAL "")
  message(NOTICE "Note: the */Wine tests are skipped: BRIMFOLD_EXE and BRIMFOLD_WINE "
                 "are unset. ./test sets them once brimfold.exe is built and Wine is ready; by hand:\n"
                 "  . scripts/wine_env.sh && cmake --preset win && cmake --build --preset win "
                 "&& ctest --preset win")
endif()
if("$ENV{BRIMFOLD_ARM64}" STREQUAL "" OR "$ENV{BRIMFOLD_QEMU}" STREQUAL "")
  message(NOTICE "Note: the */Arm64 tests are skipped: BRIMFOLD_ARM64 and BRIMFOLD_QEMU are "
                 "unset. scripts/check_arm64.sh builds the arm64 program and runs them "
                 "(ctest --preset arm64).")
endif()
