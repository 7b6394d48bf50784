// The run log: a process-wide destination for time-stamped records,
// standard error until initLogger opens the log file in the home directory.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

// Opens (and empties) <home>/.logs/<logName> and makes it the destination,
// printing "LogPath: <path>" on standard output. Every failure is reported by
// a record and leaves the destination on standard error.
void initLogger(const std::string& logName);

// Writes one record: header "YYYY/MM/DD HH:MM:SS.uuuuuu file:line: ", the
// message, and a line end unless the message ends with one. The location is
// the caller's statement. A failed write is not reported.
void writeRecord(std::string_view message,
                 std::source_location where = std::source_location::current());

// The record header for a given moment and source location; exposed for tests.
std::string recordHeader(int year, int month, int day, int hour, int minute, int second,
                         int microsecond, std::string_view file, unsigned line);
