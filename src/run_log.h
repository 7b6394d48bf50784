// The run log: time-stamped records, one a line, in the log file in the
// home directory or on standard error.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "console.h"
#include "platform.h"

// clang++ before 15 (Debian 12's clang, used for fuzzing and clang-tidy) lacks
// the builtin behind libstdc++'s std::source_location; there the file and
// line come from __builtin_FILE and __builtin_LINE, which name the caller in
// a default argument just the same.
#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
struct SourceLocation {
  static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                          unsigned line = __builtin_LINE()) {
    return SourceLocation{file, line};
  }
  constexpr const char* file_name() const { return file; }
  constexpr unsigned line() const { return lineNumber; }
  const char* file;
  unsigned lineNumber;
};
#endif

// The run log: where the records of one run go. Records go to the
// console's standard error until a log file is given (initLogger), and again
// from the moment that file cannot be written. One per run, made by main;
// the console it writes to outlives it. The console's failures become
// records when the log takes them: before and after each record, and when
// main asks at the end of the run.
class RunLog {
 public:
  explicit RunLog(Console& console) : console_(console) {}
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  // Writes one record: header "YYYY/MM/DD HH:MM:SS.uuuuuu file:line: ", the
  // message, and a line end unless the message ends with one. The location
  // is the caller's statement. Control characters in the message (a path or
  // an answer may hold any) are written escaped (see appendEscaped), so
  // that a record is always one line. When a record cannot be written to the
  // log file, records go to standard error from then on: first one that says
  // why ("Errer: write <log path>: <system message>"), then the record
  // itself. A record on standard error that cannot be written is dropped.
  // A console failure not yet recorded is recorded first.
  void write(std::string_view message, SourceLocation where = SourceLocation::current());

  // Writes the record of a failure: "Errer: " (the program's own spelling)
  // followed by failure, for instance "open <path>: <system message>".
  void writeFailure(std::string_view failure, SourceLocation where = SourceLocation::current());

  // Writes the record "Errer: write standard output: <system message>" (or
  // "standard error") of each stream the console lost that no record has
  // told yet.
  void recordConsoleFailures(SourceLocation where = SourceLocation::current());

  // Records go to file, opened as path, from now on; used once, by
  // initLogger.
  void useFile(platform::FileHandle file, std::string path);

  // True while records go to standard error (before initLogger, or when the
  // log file could not be created or written).
  bool toStandardError() const { return !file_.valid(); }

 private:
  // Writes a composed record where records go now, switching to standard
  // error when the log file fails.
  void put(const std::string& record, SourceLocation where);
  // Writes a composed record on standard error, after the console text
  // printed before it and the failure that writing that text met.
  void putOnStderr(const std::string& record);

  Console& console_;
  platform::FileHandle file_;  // invalid while records go to standard error
  std::string path_;           // the log file as opened, for its failures
  // A record's text, kept from record to record so that a record is no
  // allocation. Only write composes into it: the records of failures met
  // while it is written have their own.
  std::string record_;
};

// Opens (and empties) <home>/.logs/<logName> and makes it log's file,
// printing "LogPath: <path>" on standard output. Every failure is reported by
// a record and leaves the records on standard error.
void initLogger(Console& console, RunLog& log, const std::string& logName);

// The record header for a given moment and source location; exposed for tests.
std::string recordHeader(int year, int month, int day, int hour, int minute, int second,
                         int microsecond, std::string_view file, unsigned line);
