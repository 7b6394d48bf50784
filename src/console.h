// The console: every write of the program to standard output and standard
// error, gathered or written at once as fits where the output goes (after
// ninja's LinePrinter), and the first failed write of each stream handed to
// a sink.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class Console {
 public:
  // Who hears of a stream that cannot be written: called with "write
  // standard output: <system message>" (or "standard error") at the first
  // failed write of each stream. The write itself is dropped and the program
  // goes on. The sink may print again (a record on standard error): by the
  // time it is called the failed text is gone and the stream counts as
  // failed, so nothing is written twice and no failure is told twice.
  using FailureSink = std::function<void(std::string_view failure)>;

  // Looks once at where standard output goes: on a terminal print writes at
  // once, anywhere else it gathers. Failures go nowhere until a sink is set.
  Console();

  // From now on, failed writes are handed to sink.
  void setFailureSink(FailureSink sink);

  // Text for standard output. On a terminal it goes out at once: someone
  // may be watching a line change. Anywhere else (a file, a pipe,
  // /dev/null) the rewrites of a line cannot be watched, so text is
  // gathered and written out at a line end once 50 ms have passed since the
  // last write or 64 KiB are waiting: the same bytes, in far fewer system
  // calls when there are many small files.
  void print(std::string_view text);

  // Writes out whatever print gathered.
  void flush();

  // Text for standard output written at once, after whatever print
  // gathered: prompts and lines that must show before the program waits.
  void printNow(std::string_view text);

  // Text for standard error written at once, after whatever print gathered,
  // so that both streams in one file (2>&1) stand in the order printed.
  void printStderr(std::string_view text);

 private:
  // Hands err to the sink unless the stream (*failed) failed before.
  void report(bool* failed, const std::string& err);

  FailureSink sink_;
  bool immediate_ = false;
  std::string pending_;
  std::int64_t lastFlush_ = 0;
  bool stdoutFailed_ = false;
  bool stderrFailed_ = false;
};
