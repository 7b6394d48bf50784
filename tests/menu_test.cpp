#include "menu.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A byte source that hands out its text in pieces of at most `piece` bytes.
LineReader readerOf(std::string text, std::size_t piece = 1 << 20) {
  LineReader reader;
  auto pos = std::make_shared<std::size_t>(0);
  reader.read = [text = std::move(text), piece, pos](char* buf, std::size_t n) -> std::ptrdiff_t {
    const std::size_t take = std::min({n, piece, text.size() - *pos});
    std::memcpy(buf, text.data() + *pos, take);
    *pos += take;
    return static_cast<std::ptrdiff_t>(take);
  };
  return reader;
}

std::vector<std::string> allLines(LineReader* reader) {
  std::vector<std::string> lines;
  std::string line;
  while (readLine(reader, &line)) lines.push_back(line);
  return lines;
}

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
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
      LineReader reader = readerOf(c.input, piece);
      EXPECT_EQ(allLines(&reader), c.lines) << "piece " << piece;
    }
  }
}

TEST(ReadLine, ByteOrderMarkOnlyAtTheVeryStart) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> lines;
  };
  const Case kCases[] = {
      {"skipped before the first answer", bom + "1\n/tmp\n", {"1", "/tmp"}},
      {"alone", bom, {}},
      {"before an empty line", bom + "\n", {""}},
      {"kept on a later line", "1\n" + bom + "2\n", {"1", bom + "2"}},
      {"only one skipped", bom + bom + "1\n", {bom + "1"}},
      {"half a mark is text",
       "\xEF\xBB"
       "1\n",
       {"\xEF\xBB"
        "1"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{1} << 20}) {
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
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const std::size_t piece : {std::size_t{4096}, std::size_t{1} << 20}) {
      LineReader reader = readerOf(c.input, piece);
      EXPECT_EQ(allLines(&reader), c.lines) << "piece " << piece;
    }
  }
}

TEST(ReadLine, MemoryStaysBoundedOnEndlessInput) {
  // 64 MiB of zero bytes without a line end, then a line.
  constexpr std::size_t kZeros = std::size_t{64} << 20;
  auto sent = std::make_shared<std::size_t>(0);
  LineReader reader;
  reader.read = [sent](char* buf, std::size_t n) -> std::ptrdiff_t {
    if (*sent < kZeros) {
      const std::size_t take = std::min(n, kZeros - *sent);
      std::memset(buf, 0, take);
      *sent += take;
      return static_cast<std::ptrdiff_t>(take);
    }
    if (*sent == kZeros) {
      ++*sent;
      std::memcpy(buf, "\nq\n", 3);
      return 3;
    }
    return 0;
  };
  std::string line;
  ASSERT_TRUE(readLine(&reader, &line));
  EXPECT_EQ(line, std::string(kMaxLine, '\0'));
  EXPECT_LE(reader.pending.capacity(), 4 * kMaxLine);
  ASSERT_TRUE(readLine(&reader, &line));
  EXPECT_EQ(line, "q");
  EXPECT_FALSE(readLine(&reader, &line));
}

TEST(ReadLine, EndsOnReadError) {
  LineReader reader;
  int calls = 0;
  reader.read = [&calls](char* buf, std::size_t) -> std::ptrdiff_t {
    if (calls++ == 0) {
      std::memcpy(buf, "1\n2", 3);
      return 3;
    }
    return -1;
  };
  EXPECT_EQ(allLines(&reader), (std::vector<std::string>{"1", "2"}));
  std::string line;
  EXPECT_FALSE(readLine(&reader, &line));
  EXPECT_EQ(calls, 2);  // once ended, the source is not asked again
}

TEST(ParseMenuNumber, Values) {
  struct Case {
    const char* text;
    std::int64_t value;
  };
  const Case kCases[] = {
      {"", 0},
      {"0", 0},
      {"7", 7},
      {"+7", 7},
      {"-7", -7},
      {"007", 7},
      {"abc", 0},
      {"+", 0},
      {"-", 0},
      {"+-1", 0},
      {"1 ", 0},
      {" 1", 0},
      {"1.5", 0},
      {"0x10", 0},
      {"1_000", 0},
      {"１２", 0},  // full-width digits
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"-9223372036854775809", INT64_MIN},
      {"18446744073709551615", INT64_MAX},
      {"99999999999999999999999", INT64_MAX},
      {"-99999999999999999999999", INT64_MIN},
      // Invalid text: 0, unless its leading digits already overflow 64 bits.
      {"18446744073709551615x", 0},
      {"18446744073709551616x", INT64_MAX},
      {"-18446744073709551616x", INT64_MIN},
      {"9223372036854775808x", 0},
      {"1x99999999999999999999", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseMenuNumber(c.text), c.value);
  }
}

}  // namespace
