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
  // goes on. The sink may write to the console again (a record on standard
  // error): the stream counts as failed before it is called.
  using FailureSink = std::function<void(std::string_view failure)>;

  // Looks once at where standard output goes: on a terminal print writes at
  // once, anywhere else it gathers.
  explicit Console(FailureSink sink = {});

  // Starts anew: looks again at where standard output goes, and drops what
  // was gathered and which streams failed (a harness that abandons a run
  // half way).
  void restart();

  // Text for standard output. On a terminal it goes out at once: someone
  // may be watching a line change. Anywhere else (a file, a pipe,
  // /dev/null) the rewrites of a line cannot be watched, so text is
  // gathered and written out at a line end once 50 ms have passed since the
  // last write or 64 KiB are waiting: the same bytes, in far fewer system
  // calls when there are many small files.
  void print(std::string_view text);

  // print, for the text that announces work on a piece of bytes bytes
  // (filling or writing a block): work on a large piece takes long enough
  // that the text goes out before it starts.
  void printBeforeWork(std::string_view text, std::int64_t bytes);

  // Writes out whatever print gathered.
  void flush();

  // Text for standard output written at once, after whatever print
  // gathered: prompts and lines that must show before the program waits.
  void printNow(std::string_view text);

  // Text for standard error written at once, after whatever print gathered,
  // so that both streams in one file (2>&1) stand in the order printed.
  void printStderr(std::string_view text);

 private:
  void write(bool (*writeStream)(std::string_view, std::string*), bool* failed,
             std::string_view text);

  FailureSink sink_;
  bool immediate_ = false;
  std::string pending_;
  std::string writing_;  // what a flush hands to the system; kept, as pending_ is
  std::int64_t lastFlush_ = 0;
  bool stdoutFailed_ = false;
  bool stderrFailed_ = false;
};
