// Shows user-supplied text (paths, typed answers) unambiguously on the console.
#pragma once

#include <string>
#include <string_view>

// True for letters, marks, numbers, punctuation, symbols and the plain space:
// the characters that quoteText passes through as they are.
bool isPrintable(char32_t c);

// s as a double-quoted literal. Quotes and backslashes get a backslash, the
// usual control characters their C escapes (\n, \t, ...), other characters
// below U+0020 and every byte that is not part of valid UTF-8 \xNN, and any
// other non-printable character \uNNNN or \UNNNNNNNN. Printable characters
// stay as their UTF-8 bytes.
std::string quoteText(std::string_view s);
