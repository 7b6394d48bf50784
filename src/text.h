// How numbers and user text are shown and cleaned: digit grouping, typed
// directories, quoted literals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The decimal text of value with commas between groups of three digits;
// a negative value gets "-" before the grouped digits of its magnitude.
std::string addComma(std::int64_t value);

// Writes value in decimal at p, zero-padded to width characters (the sign
// among them) as printf's "%0*lld" does; returns the end. At most 20
// characters plus the padding: a record header and a file name are put
// together in place from these.
char* putPadded(char* p, long long value, int width);

// Every backslash turned into "/": how the program shows and joins paths on
// every system.
std::string forwardSlashes(std::string text);

// A directory as typed or given: double quotes dropped, every backslash
// turned into "/".
std::string cleanDir(const std::string& dir);

// Appends text to out with its control characters (below U+0020, and
// U+007F) escaped as "\n", "\r", "\t" or "\xNN" (two lower-case hex digits),
// so that text from outside (a path, an answer, a system message) cannot
// break a log record into lines or carry terminal escape sequences. Every
// other byte stays as it is: Japanese, backslashes, invalid UTF-8.
void appendEscaped(std::string* out, std::string_view text);

// True for letters, marks, numbers, punctuation, symbols and the plain space:
// the characters that quoteText passes through as they are.
bool isPrintable(char32_t c);

// s as a double-quoted literal. Quotes and backslashes get a backslash, the
// usual control characters their C escapes (\n, \t, ...), other characters
// below U+0020 and every byte that is not part of valid UTF-8 \xNN, and any
// other non-printable character \uNNNN or \UNNNNNNNN. Printable characters
// stay as their UTF-8 bytes.
std::string quoteText(std::string_view s);
