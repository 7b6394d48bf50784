// UTF-8, one character at a time: decoding one from the front of a text and
// encoding one onto the end; text and wtf8 (Windows names) build on it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct Decoded {
  char32_t codePoint;
  std::size_t length;  // bytes taken; on failure the ill-formed part, at least 1
  bool valid;
};

// Whether the 3-byte sequences of the surrogates (ED A0..BF 80..BF) count as
// characters: never in UTF-8, but WTF-8 carries a lone surrogate that way.
enum class Surrogates { kRefused, kAccepted };

// Decodes the sequence at the start of text (not empty): no overlong forms,
// nothing above U+10FFFF, nothing cut short. On failure the length covers
// the longest start of a sequence that could have been valid.
Decoded decodeOne(std::string_view text, Surrogates surrogates);

// UTF-16's surrogates: a high one (D800..DBFF) followed by a low one
// (DC00..DFFF) stands for one character above U+FFFF.
constexpr bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr char32_t fromSurrogates(char32_t high, char32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// Appends the 1- to 4-byte sequence of c (at most U+10FFFF); a surrogate
// gets its own 3-byte sequence, as WTF-8 writes it.
void appendUtf8(char32_t c, std::string* out);
