// The console: every write of the program to standard output and standard
// error, gathered or written at once as fits where the output goes (after
// ninja's LinePrinter), and the first failed write of each stream reported.
#pragma once

#include <cstdint>
#include <string_view>

// Starts the run's console: looks once at where standard output goes (on a
// terminal print writes at once, anywhere else it gathers) and forgets
// earlier failures. Run at start-up, and by tests after they change what the
// platform says.
void startConsole();

// Sets who hears of a stream that cannot be written: report is called with
// "write standard output: <system message>" (or "standard error") at the
// first failed write of each stream, once per stream in a run. The write
// itself is dropped and the program goes on.
void onConsoleFailure(void (*report)(std::string_view failure));

// Text for standard output. On a terminal it goes out at once: someone may be
// watching a line change. Anywhere else (a file, a pipe, /dev/null) the
// rewrites of a line cannot be watched, so text is gathered and written out
// at a line end once 50 ms have passed since the last write or 64 KiB are
// waiting: the same bytes, in far fewer system calls when there are many
// small files.
void print(std::string_view text);

// print, for the text that announces work on a piece of bytes bytes (filling
// or writing a block): work on a large piece takes long enough that the text
// goes out before it starts.
void printBeforeWork(std::string_view text, std::int64_t bytes);

// Writes out whatever print gathered.
void flushConsole();

// Text for standard output written at once, after whatever print gathered:
// prompts and lines that must show before the program waits.
void printNow(std::string_view text);

// Text for standard error written at once, after whatever print gathered, so
// that both streams in one file (2>&1) stand in the order printed.
void printStderr(std::string_view text);
