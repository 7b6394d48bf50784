// What the program sets up at start on Windows, checked inside a Windows
// process: the Wine tests run it beside brimfold.exe. Prints "N passed,
// N failed"; the exit status is 0 when nothing failed.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>

#include "platform.h"

int main() {
  int passed = 0;
  int failed = 0;
  const auto check = [&](bool ok, const char* what) {
    if (ok) {
      ++passed;
    } else {
      ++failed;
      std::printf("FAILED: %s\n", what);
    }
  };
  // A drive without its disk must fail an open rather than show a dialog
  // box that holds a batch run until someone clicks it away.
  SetErrorMode(0);
  platform::prepareStandardStreams();
  check((GetErrorMode() & SEM_FAILCRITICALERRORS) != 0,
        "prepareStandardStreams turns off the critical-error dialogs");
  // Other settings of the error mode stay as they were.
  SetErrorMode(SEM_NOGPFAULTERRORBOX);
  platform::prepareStandardStreams();
  check(GetErrorMode() == (SEM_NOGPFAULTERRORBOX | SEM_FAILCRITICALERRORS),
        "prepareStandardStreams keeps the other error-mode settings");
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
