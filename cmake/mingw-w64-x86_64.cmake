# Cross-builds the Windows x86-64 program and its tests with mingw-w64 on
# Debian (the win preset, in build/win):
#   cmake --preset win && cmake --build --preset win && ctest --preset win
# The result is one brimfold.exe that needs no DLL beside it; ctest runs the
# Windows test programs under Wine, in the prefix scripts/setup_wine.sh
# makes (scripts/check_windows.sh does all of it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw x86_64-w64-mingw32)
# Either threading flavour works for this program; the posix one is the one
# that also has std::thread, should it ever be needed.
find_program(BRIMFOLD_MINGW_CXX NAMES ${_mingw}-g++-posix ${_mingw}-g++ REQUIRED)
find_program(BRIMFOLD_MINGW_CC NAMES ${_mingw}-gcc-posix ${_mingw}-gcc REQUIRED)
set(CMAKE_CXX_COMPILER ${BRIMFOLD_MINGW_CXX})
set(CMAKE_C_COMPILER ${BRIMFOLD_MINGW_CC})
set(CMAKE_RC_COMPILER ${_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Link the C and C++ runtimes (and winpthreads) in, so that a user can copy
# the .exe anywhere and run it. No link time in the PE header, so that two
# builds of one commit give the same .exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")

# ctest (and GoogleTest's listing of the tests) runs the Windows programs
# under Wine, quietly and in the project's prefix (scripts/wine_env.sh).
find_program(BRIMFOLD_WINE_LOADER NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(BRIMFOLD_WINE_LOADER NAMES wine64 wine)
if(BRIMFOLD_WINE_LOADER)
  if(NOT "$ENV{WINEPREFIX}" STREQUAL "")
    set(_wine_prefix "$ENV{WINEPREFIX}")
  elseif(NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(_wine_prefix "$ENV{XDG_CACHE_HOME}/brimfold/wine")
  else()
    set(_wine_prefix "$ENV{HOME}/.cache/brimfold/wine")
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR env "WINEPREFIX=${_wine_prefix}" WINEDEBUG=-all
      "WINEDLLOVERRIDES=mscoree,mshtml=" ${BRIMFOLD_WINE_LOADER})
endif()
