// How the end-to-end tests start a process and read what it does, the same
// on every system the tests are built for: a run's options and its result
// here, the processes themselves in the backend of the system
// (process_posix.h: fork, exec, pipes and poll; process_windows.h:
// CreateProcessW, redirected handles and a job object). Each backend gives
//   runProgram  runs to its end, its standard output and error in files;
//   PipedRun    its standard output on a pipe that the test reads as it goes;
// and, here for both, HeldRun, a PipedRun whose pipe has room for only so
// many bytes, so that the run stops at its first print beyond them until
// the test reads on, and fileHolds, whether a file holds so many bytes,
// for a HeldRun's reached().
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "test_util.h"

namespace testutil {

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

struct RunOptions {
  std::vector<std::string> args;  // after the program's name
  std::string cwd;
  std::vector<std::string> env;  // the whole environment, "NAME=value"
  std::string input;             // standard input; empty input ends at once
  std::string program;           // what is executed (a Runner knows the program's)
  std::string argv0;
  bool errToOut = false;  // standard error into the same file (2>&1)
  int closed = -1;        // a standard stream (0, 1 or 2) the program starts without
  // A process group of its own, which PipedRun::interrupt() sends its
  // Ctrl+Break to (Windows); POSIX sends SIGINT to the process alone.
  bool ownGroup = false;
#ifndef _WIN32
  int inputFd = -1;  // a descriptor of the test's (a pipe) as standard input, instead of input
  long fileSizeLimit = -1;        // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored
  std::function<void()> inChild;  // set-up in the child, after its streams and folder, before exec
#endif
};

// What the pipe of a piped run has given so far: first the bytes that the
// test put there to hold it (filler, set before the program starts), then
// what the program printed.
class PipeText {
 public:
  std::string filler;

  void append(const char* data, std::size_t n) { read_.append(data, n); }
  // What the program has printed so far, as far as it has been read.
  std::string output() const { return read_.substr(std::min(filler.size(), read_.size())); }
  // The filler must come back first, whole.
  void expectFillerFirst() const {
    EXPECT_EQ(read_.substr(0, filler.size()), filler) << "the bytes that held the pipe";
  }

 private:
  std::string read_;
};

// Reads through pump (which waits a moment, reads what has come into text
// and says false once no more can come) until what the program printed
// holds wanted. False when its output ends without it, or after a minute.
template <typename Pump>
bool readUntil(const PipeText& text, const std::string& wanted, Pump pump) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (text.output().find(wanted) == std::string::npos) {
    if (!pump() || std::chrono::steady_clock::now() > deadline) {
      return text.output().find(wanted) != std::string::npos;
    }
  }
  return true;
}

}  // namespace testutil

#ifdef _WIN32
#include "process_windows.h"
#else
#include "process_posix.h"
#endif

namespace testutil {

// A run held at a print: its standard output is a pipe that nobody reads,
// filled beforehand to leave room bytes (the backend's PipedRun), so that
// the run stops for certain at its first print beyond them and stays there
// until the test reads (readUntil, finish). The constructor returns once
// reached() holds (a file written so far, a log emptied), the run has
// ended, or a minute has passed; held() tells which.
class HeldRun : public PipedRun {
 public:
  HeldRun(const RunOptions& opt, std::size_t room, const std::function<bool()>& reached = {})
      : PipedRun(opt, room) {
    if (!reached) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!ended() && std::chrono::steady_clock::now() < deadline) {
      if (reached()) {
        held_ = !ended();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // Whether reached() held while the run was still under way.
  bool held() const { return held_; }

 private:
  bool held_ = false;
};

// Whether the file at path holds size bytes now, for a HeldRun's reached().
inline std::function<bool()> fileHolds(const std::filesystem::path& path, std::intmax_t size) {
  return [path, size] { return fileSize(path) == size; };
}

}  // namespace testutil
