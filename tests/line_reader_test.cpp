// The line reader over byte sources that hand out their text in pieces:
// line ends, byte-order marks, UTF-16 input, the length limit, bounded
// memory and the end of input.
#include "line_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A byte source that hands out its text in pieces of at most `piece` bytes.
LineReader readerOf(std::string text, std::size_t piece = 1 << 20) {
  LineReader reader;
  auto pos = std::make_shared<std::size_t>(0);
  reader.read = [text = std::move(text), piece, pos](char* buf, std::size_t n, std::size_t* got) {
    *got = std::min({n, piece, text.size() - *pos});
    std::memcpy(buf, text.data() + *pos, *got);
    *pos += *got;
    return platform::Result{platform::Result::kDone};
  };
  return reader;
}

std::vector<std::string> allLines(LineReader* reader) {
  std::vector<std::string> lines;
  std::string line;
  while (readLine(reader, &line)) lines.push_back(line);
  return lines;
}

// Code units as bytes in either order, as a file saved in UTF-16 holds them.
std::string utf16(std::u16string_view units, bool bigEndian) {
  std::string bytes;
  for (const char16_t u : units) {
    const char high = static_cast<char>(u >> 8);
    const char low = static_cast<char>(u & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}
std::string le(std::u16string_view units) { return utf16(units, false); }
std::string be(std::u16string_view units) { return utf16(units, true); }

const std::string kUtf8Bom = "\xEF\xBB\xBF";
const std::string kLeBom = "\xFF\xFE";
const std::string kBeBom = "\xFE\xFF";
const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

TEST(ReadLine, SplitsLines) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> lines;
  };
  const Case kCases[] = {
      {"empty input", "", {}},
      {"one line", "1\n", {"1"}},
      {"last line without end", "1\n2", {"1", "2"}},
      {"empty lines", "\n\n", {"", ""}},
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"only the last cr goes", "a\r\r\n", {"a\r"}},
      {"cr inside", "a\rb\n", {"a\rb"}},
      {"last line cr without lf", "a\r", {"a"}},
      {"nul bytes kept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
      // The UTF-8 mark.
      {"utf-8 mark skipped before the first answer", kUtf8Bom + "1\n/tmp\n", {"1", "/tmp"}},
      {"utf-8 mark alone", kUtf8Bom, {}},
      {"utf-8 mark before an empty line", kUtf8Bom + "\n", {""}},
      {"utf-8 mark kept on a later line", "1\n" + kUtf8Bom + "2\n", {"1", kUtf8Bom + "2"}},
      {"only one utf-8 mark skipped", kUtf8Bom + kUtf8Bom + "1\n", {kUtf8Bom + "1"}},
      {"half a utf-8 mark is text",
       "\xEF\xBB"
       "1\n",
       {"\xEF\xBB"
        "1"}},
      // UTF-16, told by its mark.
      {"utf-16le", kLeBom + le(u"1\n/tmp/日本語\n"), {"1", "/tmp/日本語"}},
      {"utf-16be", kBeBom + be(u"1\n/tmp/日本語\n"), {"1", "/tmp/日本語"}},
      {"utf-16le crlf", kLeBom + le(u"3\r\n4\r\nq"), {"3", "4", "q"}},
      {"utf-16be crlf", kBeBom + be(u"a\r\r\nb\r"), {"a\r", "b"}},
      {"utf-16 cr inside", kLeBom + le(u"a\rb\n"), {"a\rb"}},
      {"utf-16 nul kept", kLeBom + le(std::u16string_view(u"a\0b\n", 4)), {std::string("a\0b", 3)}},
      // Units whose bytes hold 0A or 0D are no line ends.
      {"utf-16 units with line-end bytes", kLeBom + le(u"\u010A\u0A0D\n"), {"\u010A\u0A0D"}},
      {"utf-16be units with line-end bytes", kBeBom + be(u"\u0A0A\u0D01\n"), {"\u0A0A\u0D01"}},
      {"surrogate pairs", kLeBom + le(u"\U0001F600\n\U0010FFFF"), {"\U0001F600", "\U0010FFFF"}},
      {"utf-16be surrogate pair", kBeBom + be(u"x\U0001F600y\n"), {"x\U0001F600y"}},
      {"lone high before a line end", kLeBom + le(u"a\xD800\nb"), {"a" + kReplacement, "b"}},
      {"lone low", kBeBom + be(u"\xDC00x\n"), {kReplacement + "x"}},
      {"low before high is no pair", kLeBom + le(u"\xDC00\xD800\n"), {kReplacement + kReplacement}},
      {"high, then a pair", kLeBom + le(u"\xD800\xD83D\xDE00\n"), {kReplacement + "\U0001F600"}},
      {"high at the end of input", kLeBom + le(u"a\xDBFF"), {"a" + kReplacement}},
      {"odd last byte", kLeBom + le(u"a\n") + "b", {"a", kReplacement}},
      {"odd last byte after a high", kBeBom + be(u"\xD800") + "x", {kReplacement + kReplacement}},
      {"utf-16 mark alone", kLeBom, {}},
      {"utf-16be mark alone", kBeBom, {}},
      {"utf-16 mark and one byte", kLeBom + "x", {kReplacement}},
      {"utf-16 mark before an empty line", kBeBom + be(u"\n"), {""}},
      {"a second utf-16 mark is text", kLeBom + le(u"\uFEFF1\n"), {kUtf8Bom + "1"}},
      {"utf-16 mark kept on a later line", "1\n" + kLeBom + "2\n", {"1", kLeBom + "2"}},
      {"utf-16 mark after the utf-8 one is text", kUtf8Bom + kLeBom + "1\n", {kLeBom + "1"}},
      {"half a utf-16 mark is text",
       "\xFE"
       "1\n",
       {"\xFE"
        "1"}},
      {"a lone FF is text", "\xFF", {"\xFF"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Pieces of 1 to 3 bytes split every code unit and surrogate pair.
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1} << 20}) {
      LineReader reader = readerOf(c.input, piece);
      EXPECT_EQ(allLines(&reader), c.lines) << "piece " << piece;
    }
  }
}

TEST(ReadLine, LinesUpToTheLimitAreWhole) {
  const std::string longLine(200000, 'x');
  const std::string exact(65535, 'y');  // with its "\n" exactly one read's worth
  const std::string limit(kMaxLine, 'z');
  LineReader reader = readerOf(longLine + "\r\n" + exact + "\n" + limit + "\r\n" + limit);
  EXPECT_EQ(allLines(&reader), (std::vector<std::string>{longLine, exact, limit, limit}));
}

TEST(ReadLine, LongerLinesAreCutAndTheRestDropped) {
  const std::string head(kMaxLine, 'a');
  // U+3042 is 2 bytes in UTF-16 and 3 in UTF-8: 349,526 of them are some
  // 683 KiB of UTF-16 but more than kMaxLine bytes of UTF-8.
  constexpr std::size_t kWide = kMaxLine / 3 + 1;
  std::string wideUtf8;
  for (std::size_t i = 0; i < kWide - 1; ++i) wideUtf8 += "\u3042";
  wideUtf8 += "\xE3";  // cut at the limit, as any line is
  const std::u16string wide(kWide, u'\u3042');
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> lines;
  };
  const Case kCases[] = {
      {"one byte over", head + "b\nnext\n", {head, "next"}},
      {"cr after the limit", head + "b\r\nnext", {head, "next"}},
      {"far over", head + std::string(3 * kMaxLine, 'c') + "\nnext\n", {head, "next"}},
      {"last line over", "first\n" + head + std::string(100, 'd'), {"first", head}},
      {"utf-16 counted as utf-8", kLeBom + le(wide + u"\r\nnext\r\n"), {wideUtf8, "next"}},
      {"utf-16be far over", kBeBom + be(wide + wide + wide + u"\nnext"), {wideUtf8, "next"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const std::size_t piece : {std::size_t{4095}, std::size_t{1} << 20}) {
      LineReader reader = readerOf(c.input, piece);
      EXPECT_EQ(allLines(&reader), c.lines) << "piece " << piece;
    }
  }
}

TEST(ReadLine, MemoryStaysBoundedOnEndlessInput) {
  // 64 MiB of zero bytes without a line end, then a line; as UTF-8 and as
  // UTF-16 (where the zeros are half as many NUL characters).
  constexpr std::size_t kZeros = std::size_t{64} << 20;
  for (const std::string& mark : {std::string(), kLeBom}) {
    SCOPED_TRACE(mark.empty() ? "utf-8" : "utf-16");
    const std::string tail = mark.empty() ? "\nq\n" : le(u"\nq\n");
    auto sent = std::make_shared<std::size_t>(0);
    LineReader reader;
    reader.read = [sent, mark, tail](char* buf, std::size_t n, std::size_t* got) {
      *got = 0;
      if (*sent == 0 && !mark.empty()) {
        *sent = 1;
        std::memcpy(buf, mark.data(), mark.size());
        *got = mark.size();
      } else if (*sent < kZeros + 1) {
        *got = std::min(n, kZeros + 1 - *sent);
        std::memset(buf, 0, *got);
        *sent += *got;
      } else if (*sent == kZeros + 1) {
        ++*sent;
        std::memcpy(buf, tail.data(), tail.size());
        *got = tail.size();
      }
      return platform::Result{platform::Result::kDone};
    };
    std::string line;
    ASSERT_TRUE(readLine(&reader, &line));
    EXPECT_EQ(line, std::string(kMaxLine, '\0'));
    EXPECT_LE(reader.pending.capacity(), 4 * kMaxLine);
    ASSERT_TRUE(readLine(&reader, &line));
    EXPECT_EQ(line, "q");
    EXPECT_FALSE(readLine(&reader, &line));
  }
}

// The end of the input, a read that fails or one that is interrupted ends
// the lines. After the end or a failure the last line counts even without
// its line end, and the read says failed; after an interruption that line
// was still being typed and is dropped, and the read says interrupted.
TEST(ReadLine, EndsOnReadErrorOrInterruption) {
  struct Case {
    const char* name;
    std::string bytes;           // handed out, as much as each read takes, before the end
    platform::Result::Kind end;  // how the read after them ends (done: with nothing)
    std::vector<std::string> lines;
    platform::Result::Kind last;  // what every read after the lines says
  };
  using R = platform::Result;
  const std::string cutUnit = kLeBom + le(u"1\n2") + "3";
  const std::string longLine(kMaxLine + 2, 'x');
  const Case kCases[] = {
      {"the end", "1\n2", R::kDone, {"1", "2"}, R::kFailed},
      {"utf-8", "1\n2", R::kFailed, {"1", "2"}, R::kFailed},
      {"utf-16 cut inside a unit", cutUnit, R::kFailed, {"1", "2" + kReplacement}, R::kFailed},
      {"a half-typed answer", "0", R::kInterrupted, {}, R::kInterrupted},
      {"whole lines before it", "3\n\n5", R::kInterrupted, {"3", ""}, R::kInterrupted},
      {"half a line end", "1\r", R::kInterrupted, {}, R::kInterrupted},
      {"after a whole line", "1\n", R::kInterrupted, {"1"}, R::kInterrupted},
      {"utf-16 inside a unit", cutUnit, R::kInterrupted, {"1"}, R::kInterrupted},
      {"inside the byte-order mark", "\xEF\xBB", R::kInterrupted, {}, R::kInterrupted},
      // Its first kMaxLine bytes are read, the rest is being dropped.
      {"a line over the limit", longLine, R::kInterrupted, {}, R::kInterrupted},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    LineReader reader;
    std::size_t sent = 0;
    int ends = 0;  // reads after the bytes
    reader.read = [&](char* buf, std::size_t n, std::size_t* got) {
      if (sent == c.bytes.size()) {
        ++ends;
        *got = 0;
        return platform::Result{c.end};
      }
      *got = std::min(n, c.bytes.size() - sent);
      std::memcpy(buf, c.bytes.data() + sent, *got);
      sent += *got;
      return platform::Result{platform::Result::kDone};
    };
    std::vector<std::string> lines;
    std::string line;
    platform::Result read{platform::Result::kDone};
    while ((read = readLine(&reader, &line))) lines.push_back(line);
    // The count first: a line of a MiB is no message to read.
    EXPECT_EQ(lines.size(), c.lines.size());
    if (lines.size() == c.lines.size()) {
      EXPECT_EQ(lines, c.lines);
    }
    EXPECT_EQ(read.kind, c.last);
    EXPECT_EQ(readLine(&reader, &line).kind, c.last);
    EXPECT_EQ(ends, 1);  // once ended, the source is not asked again
  }
}

}  // namespace
