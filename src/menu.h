// The interactive menu of a run without arguments, and its line reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The longest line handed out; the rest of a longer line is read and
// dropped, so that memory stays bounded whatever arrives.
inline constexpr std::size_t kMaxLine = std::size_t{1} << 20;

// Reads lines from a byte source (standard input by default).
struct LineReader {
  // Returns the count of bytes read, 0 at the end of input, -1 on an error.
  std::function<std::ptrdiff_t(char*, std::size_t)> read;
  std::string pending;  // bytes read; those from `start` on not yet handed out
  std::size_t start = 0;
  bool ended = false;       // the source has nothing more to give
  bool bomChecked = false;  // a byte-order mark at the very start is skipped
};

// Yields the next line without "\n" and a "\r" right before it; a last line
// without a line end counts. A line longer than kMaxLine bytes yields its
// first kMaxLine bytes. A UTF-8 byte-order mark at the very start of the
// input is skipped (editors on Windows save one). Returns false when no
// further line can be read (end of input or a read error).
bool readLine(LineReader* reader, std::string* line);

// A typed number: optional sign and ASCII digits. Invalid text gives 0; a
// value beyond 64 bits gives the nearest limit, and so does invalid text
// whose leading digits already exceed 18446744073709551615.
std::int64_t parseMenuNumber(std::string_view text);

// Shows the menu and acts on the answers read from reader until "q" or the
// end of input; returns the exit status (1).
int runMenuFrom(LineReader* reader, std::string dir, std::int64_t size, std::int64_t num);

// The menu on standard input.
int runMenu(const std::string& dir, std::int64_t size, std::int64_t num);
