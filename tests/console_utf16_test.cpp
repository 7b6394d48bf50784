// The console's UTF-16 reads as the program's UTF-8, and the pieces of a
// console write.
#include "console_utf16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Step {
  std::u16string read;  // what one ReadConsoleW call returned
  bool ended;
  std::string text;
};

TEST(DecodeConsoleRead, ReadsInTurn) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case kCases[] = {
      {"a line", {{u"ab\x65E5\r\n", false, "ab\xE6\x97\xA5\r\n"}}},
      {"nothing read ends the input", {{u"", true, ""}}},
      {"a pair split between two reads",
       {{u"a\xD83D", false, "a"}, {u"\xDE00\r\n", false, "\xF0\x9F\x98\x80\r\n"}}},
      {"a read of half a pair alone",
       {{u"\xD83D", false, ""}, {u"\xDE00", false, "\xF0\x9F\x98\x80"}}},
      {"input ends after half a pair: it goes on alone, then input ends",
       {{u"x\xD83D", false, "x"}, {u"", false, "\xED\xA0\xBD"}, {u"", true, ""}}},
      {"a lone low surrogate passes as it is", {{u"\xDE00\n", false, "\xED\xB8\x80\n"}}},
      {"Ctrl+Z and Enter", {{u"\x1A\r\n", true, ""}}},
      {"Ctrl+Z alone", {{u"\x1A", true, ""}}},
      {"Ctrl+Z and a bare line feed", {{u"\x1A\n", true, ""}}},
      {"Ctrl+Z before text is text",
       {{u"\x1A"
         u"1\r\n",
         false,
         "\x1A"
         "1\r\n"}}},
      {"Ctrl+Z after text is text", {{u"1\x1A\r\n", false, "1\x1A\r\n"}}},
      {"input goes on after a line", {{u"1\r\n", false, "1\r\n"}, {u"q\r\n", false, "q\r\n"}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ConsoleDecoder decoder;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      const ConsoleText got = decodeConsoleRead(&decoder, c.steps[i].read);
      EXPECT_EQ(got.ended, c.steps[i].ended);
      EXPECT_EQ(got.text, c.steps[i].text);
    }
  }
}

TEST(ConsolePieceLength, NeverSplitsAPair) {
  const std::u16string pair = u"\xD83D\xDE00";
  struct Case {
    const char* what;
    std::u16string text;
    std::size_t limit;
    std::size_t length;
  };
  const Case kCases[] = {
      {"shorter than the limit", u"abc", 8192, 3},
      {"empty", u"", 8192, 0},
      {"as long as the limit", std::u16string(8192, u'a'), 8192, 8192},
      {"a pair across the limit", std::u16string(8191, u'a') + pair, 8192, 8191},
      {"a pair just inside the limit", std::u16string(8190, u'a') + pair + u"b", 8192, 8192},
      {"half a pair at the very end", u"ab\xD83D", 3, 3},
      {"a lone low surrogate at the limit", u"a\xDE00z", 2, 2},
      // The piece would be empty and the write would never move on.
      {"a limit of one before a pair", pair, 1, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(consolePieceLength(c.text, c.limit), c.length);
  }
}

// A long text with pairs at every offset, cut piece after piece as the
// console writes it: together the pieces are the text, and none ends
// between the two halves of a pair.
TEST(ConsolePieceLength, PiecesOfALongText) {
  std::u16string text;
  for (int i = 0; i < 3000; ++i) text += (i % 3 == 0) ? u"\xD83D\xDE00" : u"a";
  for (const std::size_t limit : {2u, 3u, 7u, 64u}) {
    SCOPED_TRACE(limit);
    std::u16string joined;
    std::size_t pos = 0;
    while (pos < text.size()) {
      const std::size_t len = consolePieceLength(std::u16string_view(text).substr(pos), limit);
      ASSERT_GT(len, 0u);
      ASSERT_LE(len, limit);
      joined += text.substr(pos, len);
      pos += len;
      if (pos < text.size()) {
        ASSERT_NE(text[pos], u'\xDE00') << "at " << pos;
      }
    }
    EXPECT_EQ(joined, text);
  }
}

}  // namespace
