// The UTF-8/UTF-16 conversions of the Windows build: names Windows hands out
// come back unchanged, and bytes that name nothing are reported.
#include "wtf8.h"

#include <gtest/gtest.h>

namespace {

// Both ways, exactly: text the system gives (lone surrogates included) and
// the bytes the program keeps for it.
TEST(Wtf8, RoundTrips) {
  struct Case {
    const char* what;
    std::u16string wide;
    std::string bytes;
  };
  const Case kCases[] = {
      {"empty", u"", ""},
      {"ASCII and a NUL", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
      {"two-byte", u"\u00E9\u07FF", "\xC3\xA9\xDF\xBF"},
      {"three-byte", u"\u0800日本\uFFFF", "\xE0\xA0\x80\xE6\x97\xA5\xE6\x9C\xAC\xEF\xBF\xBF"},
      {"a pair is one 4-byte sequence", u"\U0001F600\U0010FFFF",
       "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
      {"lone high", u"x\xD800y", "x\xED\xA0\x80y"},
      {"lone low", u"\xDFFF", "\xED\xBF\xBF"},
      {"high at the end", u"a\xDBFF", "a\xED\xAF\xBF"},
      {"low before high is no pair", u"\xDC00\xD800", "\xED\xB0\x80\xED\xA0\x80"},
      {"two highs, then a pair", u"\xD800\xD800\xDC00", "\xED\xA0\x80\xF0\x90\x80\x80"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf16ToWtf8(c.wide), c.bytes);
    std::u16string back;
    EXPECT_TRUE(wtf8ToUtf16(c.bytes, &back));
    EXPECT_EQ(back, c.wide);
    EXPECT_EQ(wtf8ToUtf16Lossy(c.bytes), c.wide);
  }
}

// Bytes no UTF-16 name can come from: refused by the strict conversion, and
// shown with U+FFFD for each ill-formed part by the lossy one.
TEST(Wtf8, InvalidInput) {
  struct Case {
    const char* what;
    std::string bytes;
    std::u16string shown;
  };
  const Case kCases[] = {
      {"stray continuation", "a\x80z", u"a\uFFFDz"},
      {"bytes never used", "\xC0\xC1\xF5\xFF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"overlong two-byte", "\xC1\xBF", u"\uFFFD\uFFFD"},
      {"overlong three-byte", "\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD"},
      {"overlong four-byte", "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"cut short at the end", "ab\xE6\x97", u"ab\uFFFD"},
      {"cut short by ASCII", "\xF0\x9F\x98/x", u"\uFFFD/x"},
      {"Shift_JIS", "\x93\xFA\x96\x7B", u"\uFFFD\uFFFD\uFFFD{"},
      // A pair spelled as two halves: its one spelling is the 4-byte one.
      {"pair as two halves", "\xED\xA0\xBD\xED\xB8\x80", u"\xD83D\xDE00"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::u16string out;
    EXPECT_FALSE(wtf8ToUtf16(c.bytes, &out));
    EXPECT_EQ(wtf8ToUtf16Lossy(c.bytes), c.shown);
  }
}

}  // namespace
