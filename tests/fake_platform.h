// An in-memory stand-in for each system's primitives, linked in place of
// them (with the shared rules of platform.cpp over it) into the fuzz targets
// and the tests of what a real system will not do on demand: a failing close,
// another run holding the folder. The console is two strings, files are
// counted but never kept, the clocks stand still unless a test moves them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fakeplatform {

// What the fake is told to do, and what it saw.
struct State {
  std::string out;                // everything written to standard output
  std::string err;                // everything written to standard error (the records)
  bool failCreate = false;        // createFile fails
  bool failWrite = false;         // writes to sample files fail
  bool failClose = false;         // closing a sample file fails
  bool terminal = false;          // standard output is a terminal
  int columns = 0;                // what terminalColumns says
  bool failStdout = false;        // writes to standard output fail ("no space left on device")
  bool failStderr = false;        // writes to standard error fail
  std::size_t writeLimit = 0;     // the most bytes one write call takes; 0: all
  std::int64_t monotonic = 1000;  // what monotonicNanos says; tests move it on
  // An interruption ("SIGINT") that comes during the write call of this
  // number to a sample file (1 for the first), when half of its bytes are
  // written, or after it is done.
  int interruptAtWrite = 0;
  int interruptAfterWrite = 0;
  const char* interruption = nullptr;  // what interruption() says
  int interruptions = 0;               // how many came
  bool overBudget = false;             // the input asked for too much (below)
  bool noLocks = false;                // the folder's file system has no locks
  std::string lockedDir;               // the folder lockFolder was last asked to open
  // Another run holds the folder, or the sample file of this number (1 for
  // the first); with interruptWait an interruption ("SIGINT") ends the wait.
  bool busyFolder = false;
  int busyFile = 0;
  bool interruptWait = false;
  // The log file: none at all (its open fails), or one that is a regular
  // file, no regular file, or a regular file with another hard link.
  enum class LogFile { kMissing, kRegular, kNotRegular, kLinked };
  LogFile logFile = LogFile::kMissing;
  bool logEmptied = false;
  std::string log;                 // what was written to the log file
  std::vector<std::string> calls;  // "out:TEXT", "err:TEXT", "file:N": each console write
                                   // and sample-file write call, in order
  int createAttempts = 0;
  int filesCreated = 0;
  int fileWrites = 0;
  std::int64_t bytesWritten = 0;
  std::uint64_t byteSum = 0;  // of the bytes written, so that each one is read

  // An interruption named name comes.
  void interrupt(const char* name);
};

// A fresh fake: while it lives, the platform is this one. Only one lives at
// a time.
class Fake : public State {
 public:
  Fake();
  ~Fake();
  Fake(const Fake&) = delete;
  Fake& operator=(const Fake&) = delete;
};

// The fake that lives now.
State& state();

// An input that asks for more file creations or bytes than one fuzz run
// should take (a count of millions typed into the menu would otherwise run
// for hours) is stopped as by an interruption named "over budget", and
// overBudget set: the target discards such an input.
inline constexpr int kFileBudget = 64;
inline constexpr std::int64_t kByteBudget = std::int64_t{1} << 20;

}  // namespace fakeplatform
