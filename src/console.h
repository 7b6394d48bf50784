// The console: every write of the program to standard output and standard
// error, gathered or written at once as fits where the output goes (after
// ninja's LinePrinter), and the first failed write of each stream kept for
// whoever records it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Console {
 public:
  // Looks once at where standard output goes: on a terminal printBuffered
  // writes at once, anywhere else it gathers.
  Console();

  // Text for standard output. On a terminal it goes out at once: someone
  // may be watching a line change. Anywhere else (a file, a pipe,
  // /dev/null) the rewrites of a line cannot be watched, so text is
  // gathered and written out at a line end once 50 ms have passed since the
  // last write or 64 KiB are waiting: the same bytes, in far fewer system
  // calls when there are many small files.
  void printBuffered(std::string_view text);

  // Writes out whatever printBuffered gathered.
  void flush();

  // Text for standard output written at once, after whatever was gathered:
  // prompts and lines that must show before the program waits.
  void printUnbuffered(std::string_view text);

  // Text for standard error written at once, after whatever was gathered,
  // so that both streams in one file (2>&1) stand in the order printed.
  void printStderr(std::string_view text);

  // Whether standard output is a terminal, as the console found at its start.
  bool toTerminal() const { return immediate_; }

  // A failed write is dropped and the program goes on; the first failure
  // of each stream is kept, as "write standard output: <system message>"
  // (or "standard error"). This gives the kept failures out in the order
  // they came, each once; nullopt when none is waiting.
  std::optional<std::string> takeFailure();

 private:
  // Keeps err unless the stream (*failed) failed before.
  void keepFailure(bool* failed, std::string err);

  bool immediate_ = false;
  std::string pending_;
  std::int64_t lastFlush_ = 0;
  bool stdoutFailed_ = false;
  bool stderrFailed_ = false;
  std::vector<std::string> untaken_;  // at most one per stream
};
