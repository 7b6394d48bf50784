// UTF-8 one character at a time: the boundaries of each sequence length,
// where a bad sequence ends, and the surrogates that only WTF-8 takes.
#include "utf8.h"

#include <gtest/gtest.h>

namespace {

// Each row is decoded under both surrogate rules, so one table covers strict UTF-8 and WTF-8.
TEST(Utf8, DecodesOneCharacter) {
  struct Case {
    const char* what;
    std::string bytes;
    // Compared only when the decode is valid; the 0 in the ill-formed rows is a filler.
    char32_t codePoint;  // when valid
    // For an ill-formed row, the bytes the bad sequence takes up: E6 97 gives 2, and F0 9F 98
    // before "/" gives 3, leaving the "/" to be decoded next.
    std::size_t length;
    bool valid;
    // Must differ from valid only in surrogate rows, because the length check below recognises a
    // refused surrogate by that difference.
    bool validWithSurrogates;
  };
  // NUL is built by count, since a std::string made from the literal "\0" would be empty.
  const Case kCases[] = {
      {"NUL", std::string(1, '\0'), 0, 1, true, true},
      {"last one-byte", "\x7F", 0x7F, 1, true, true},
      {"first two-byte", "\xC2\x80", 0x80, 2, true, true},
      {"last two-byte", "\xDF\xBF", 0x7FF, 2, true, true},
      {"first three-byte", "\xE0\xA0\x80", 0x800, 3, true, true},
      {"before the surrogates", "\xED\x9F\xBF", 0xD7FF, 3, true, true},
      {"first surrogate", "\xED\xA0\x80", 0xD800, 3, false, true},
      {"last surrogate", "\xED\xBF\xBF", 0xDFFF, 3, false, true},
      {"after the surrogates", "\xEE\x80\x80", 0xE000, 3, true, true},
      {"last three-byte", "\xEF\xBF\xBF", 0xFFFF, 3, true, true},
      {"first four-byte", "\xF0\x90\x80\x80", 0x10000, 4, true, true},
      {"last code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true, true},
      {"only the first character", "a\xC3\xA9", 'a', 1, true, true},
      {"stray continuation", "\x80", 0, 1, false, false},
      {"C0 and C1 never start anything", "\xC1\xBF", 0, 1, false, false},
      {"F5 and above never start anything", "\xF5\x80\x80\x80", 0, 1, false, false},
      {"overlong three-byte", "\xE0\x9F\xBF", 0, 1, false, false},
      {"overlong four-byte", "\xF0\x8F\xBF\xBF", 0, 1, false, false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0, 1, false, false},
      {"cut short at the end", "\xE6\x97", 0, 2, false, false},
      {"cut short by ASCII", "\xF0\x9F\x98/", 0, 3, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    for (const Surrogates s : {Surrogates::kRefused, Surrogates::kAccepted}) {
      // For ED A0 80 this is false when refused, with length 1 expected, and true when accepted,
      // with length 3 and U+D800.
      const bool valid = s == Surrogates::kRefused ? c.valid : c.validWithSurrogates;
      const Decoded d = decodeOne(c.bytes, s);
      EXPECT_EQ(d.valid, valid);
      if (valid) {
        EXPECT_EQ(d.codePoint, c.codePoint);
        EXPECT_EQ(d.length, c.length);
      } else {
        // A refused surrogate is ill-formed from its second byte on.
        EXPECT_EQ(d.length, c.valid == c.validWithSurrogates ? c.length : 1u);
      }
    }
  }
}

// appendUtf8 takes no surrogate rule: U+D800 is written as its three bytes, ED A0 80.
TEST(Utf8, EncodesOneCharacter) {
  struct Case {
    char32_t codePoint;
    std::string bytes;
  };
  const Case kCases[] = {
      {0, std::string(1, '\0')},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xD800, "\xED\xA0\x80"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : kCases) {
    // The cast makes the trace a plain number, 128 for U+0080; C++20 deletes narrow-stream output
    // of char32_t.
    SCOPED_TRACE(static_cast<unsigned>(c.codePoint));
    // Starts non-empty so that overwriting the string instead of appending to it fails the check.
    std::string out = "x";
    appendUtf8(c.codePoint, &out);
    EXPECT_EQ(out, "x" + c.bytes);
  }
}

}  // namespace
