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
      const ConsoleText got =
          decodeConsoleRead(&decoder, {ConsoleCall::kNone, c.steps[i].read}, false);
      EXPECT_EQ(got.kind, c.steps[i].ended ? ConsoleText::kEnded : ConsoleText::kText);
      EXPECT_EQ(got.text, c.steps[i].text);
    }
  }
}

// Ctrl+C ends a console read with nothing read, or aborted, maybe before the
// handler thread has counted the interruption. A call that brings nothing
// waits for it (the caller waits, and says whether it came): interrupted if
// it came, and otherwise what the call says. A call that brings text waits
// for nothing.
TEST(DecodeConsoleRead, ACallThatBringsNothingWaitsForTheInterruption) {
  using C = ConsoleCall;
  using T = ConsoleText;
  struct Case {
    const char* what;
    std::u16string before;  // read by an earlier call
    ConsoleCall call;
    bool waits;
    bool interrupted;  // counted once the wait was over
    ConsoleText::Kind kind;
    std::string text;
  };
  const ConsoleCall nothing{C::kNone, u""};
  const ConsoleCall aborted{C::kAborted, u""};
  const ConsoleCall gone{C::kGone, u""};
  const ConsoleCall failed{C::kOther, u""};
  const Case kCases[] = {
      {"nothing read, interrupted", u"", nothing, true, true, T::kInterrupted, ""},
      {"nothing read: the end", u"", nothing, true, false, T::kEnded, ""},
      {"aborted, interrupted", u"", aborted, true, true, T::kInterrupted, ""},
      {"aborted: a failure", u"", aborted, true, false, T::kFailed, ""},
      {"the console gone as it closes", u"", gone, true, true, T::kInterrupted, ""},
      {"the console gone: the end", u"", gone, true, false, T::kEnded, ""},
      {"another failure, interrupted", u"", failed, true, true, T::kInterrupted, ""},
      {"another failure", u"", failed, true, false, T::kFailed, ""},
      {"half a pair waits, interrupted", u"x\xD83D", nothing, true, true, T::kInterrupted, ""},
      {"half a pair waits: goes on alone", u"x\xD83D", nothing, true, false, T::kText,
       "\xED\xA0\xBD"},
      // Whole before the interruption came: the next read says it.
      {"a line", u"", {C::kNone, u"0\r\n"}, false, true, T::kText, "0\r\n"},
      {"Ctrl+Z and Enter", u"", {C::kNone, u"\x1A\r\n"}, false, false, T::kEnded, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ConsoleDecoder decoder;
    if (!c.before.empty()) {
      ASSERT_EQ(decodeConsoleRead(&decoder, {C::kNone, c.before}, false).kind, T::kText);
    }
    EXPECT_EQ(mayBeCtrlC(c.call), c.waits);
    const ConsoleText got = decodeConsoleRead(&decoder, c.call, c.interrupted);
    EXPECT_EQ(got.kind, c.kind);
    EXPECT_EQ(got.text, c.text);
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
