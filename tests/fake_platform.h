// An in-memory stand-in for the platform, linked in place of the system's
// into the fuzz targets and into the tests of what a real system will not
// do on demand (a failing close, another run holding the folder): the
// console is two strings, files are counted but never written, the clocks
// stand still unless a test moves them, and sleeping takes no time. Nothing
// a test or fuzz input makes the program do reaches the system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fakeplatform {

struct State {
  std::string out;                // everything written to standard output
  std::string err;                // everything written to standard error (the records)
  bool failCreate = false;        // createFile fails
  bool failWrite = false;         // writeFile fails
  bool failClose = false;         // closeFile fails
  bool terminal = false;          // standard output is a terminal
  int columns = 0;                // what terminalColumns says
  bool failStdout = false;        // writes to standard output fail ("no space left on device")
  bool failStderr = false;        // writes to standard error fail
  std::int64_t monotonic = 1000;  // what monotonicNanos says; tests move it on
  // An interruption ("SIGINT") that comes during the file write of this
  // number (1 for the first): cutting it short when half of its bytes are
  // written, or after it is done.
  int interruptAtWrite = 0;
  int interruptAfterWrite = 0;
  const char* interruption = nullptr;  // what interruption() says
  bool overBudget = false;             // the input asked for too much (below)
  bool noLocks = false;                // the folder's file system has no locks
  std::string lockedDir;               // the folder lockFolder was last asked to open
  // Another run holds the folder, or the sample file of this number (1 for
  // the first), and the run waits for it; with interruptWait an
  // interruption ("SIGINT") ends the wait instead.
  bool busyFolder = false;
  int busyFile = 0;
  bool interruptWait = false;
  std::vector<std::string> calls;  // "out:TEXT", "err:TEXT", "file:N": each console write
                                   // and file write, in order
  int filesCreated = 0;
  int fileWrites = 0;
  std::int64_t bytesWritten = 0;
  std::uint64_t byteSum = 0;  // of the bytes written, so that each one is read
};

// The state of the current input; reset() before each one.
State& state();
void reset();

// An input that asks for more files or bytes than one fuzz run should take
// (a count of millions typed into the menu would otherwise run for hours)
// is stopped as by an interruption named "over budget", and overBudget
// set: the target discards such an input.
inline constexpr int kFileBudget = 64;
inline constexpr std::int64_t kByteBudget = std::int64_t{1} << 20;

}  // namespace fakeplatform
