// The run log: a process-wide destination for time-stamped records,
// standard error until initLogger opens the log file in the home directory;
// and the run's console, which reports its failures to it.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "console.h"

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

// The run's console, made with the run log as the sink of its failures: a
// stream that cannot be written leaves a record. The log writes its records
// to its standard error until initLogger opens the file, and when the file
// cannot be written.
Console& runConsole();

// Opens (and empties) <home>/.logs/<logName> and makes it the destination,
// printing "LogPath: <path>" on standard output. Every failure is reported by
// a record and leaves the destination on standard error.
void initLogger(const std::string& logName);

// Writes one record: header "YYYY/MM/DD HH:MM:SS.uuuuuu file:line: ", the
// message, and a line end unless the message ends with one. The location is
// the caller's statement. Control characters in the message (a path or an
// answer may hold any) are written escaped (see escapeControls), so that a
// record is always one line. When a record cannot be written to the log
// file, records go to standard error from then on: first one that says why
// ("Errer: write <log path>: <system message>"), then the record itself.
void writeRecord(std::string_view message, SourceLocation where = SourceLocation::current());

// Writes the record of a failure: "Errer: " (the program's own spelling)
// followed by failure, for instance "open <path>: <system message>".
void logFailure(std::string_view failure, SourceLocation where = SourceLocation::current());

// The end of a run that was interrupted: writes out what the console
// gathered, then the record "Errer: interrupted by <SIGINT, Ctrl+C, ...>",
// followed by ": " and unfinished when that is not empty, and ends the
// process as the interruption would have.
[[noreturn]] void endInterrupted(std::string_view unfinished,
                                 SourceLocation where = SourceLocation::current());

// True while records go to standard error (before initLogger, or when the
// log file could not be created).
bool recordsGoToStandardError();

// The record header for a given moment and source location; exposed for tests.
std::string recordHeader(int year, int month, int day, int hour, int minute, int second,
                         int microsecond, std::string_view file, unsigned line);
