# Run by ctest before the tests (CTestCustom.cmake in the build folder):
# ctest shows a skipped test as "Skipped" and nothing more, so the reason
# the Linux-hosted Wine tests skip when run by hand is said here.
if("$ENV{BRIMFOLD_EXE}" STREQUAL "" OR "$ENV{BRIMFOLD_WINE}" STREQUAL "")
  message(NOTICE "Note: the */Wine tests are skipped: BRIMFOLD_EXE and BRIMFOLD_WINE "
                 "are unset. ./test sets them once brimfold.exe is built and Wine is ready; by hand:\n"
                 "  . scripts/wine_env.sh && cmake --preset win && cmake --build --preset win "
                 "&& ctest --preset wine")
endif()
