/*
 * Checks the text helpers against tables of inputs and exact expected results. The quoting tables
 * all feed one parameterized test, which adds the surrounding quotes itself; the other tests loop
 * over tables of their own. Quoting and escaping are tested apart because they differ: quoting
 * decodes UTF-8 and also escapes backslashes, invisible characters and invalid bytes, while
 * escaping changes control characters alone. The padding test has no table of results and takes
 * snprintf's output as the reference.
 */
#include "text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

struct QuoteCase {
  const char* name;
  // A view carries its own length, so an input may hold a NUL. Such a literal needs the sv suffix:
  // without it the length is taken up to the first NUL, and "a\0b" would test just "a".
  std::string_view input;
  std::string_view quoted;  // without the surrounding quotes
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const QuoteCase& c, std::ostream* os) { *os << c.name; }

class QuoteTextTest : public testing::TestWithParam<QuoteCase> {};

// The body runs once for each row of each table instantiated below. An empty input must still give
// the two quote characters.
TEST_P(QuoteTextTest, Quotes) {
  const QuoteCase& c = GetParam();
  std::string expected = "\"";
  expected += c.quoted;
  expected += '"';
  EXPECT_EQ(quoteText(c.input), expected);
}

// The result becomes part of the test's name, so within one table the names must be unique and
// made of ASCII letters, digits or underscores; googletest rejects others.
std::string caseName(const testing::TestParamInfo<QuoteCase>& info) { return info.param.name; }

const QuoteCase kPlainCases[] = {
    {"Empty", "", ""},
    {"Path", "D:/data", "D:/data"},
    {"Space", "a b", "a b"},
    {"QuoteAndBackslash", "a\"b\\", "a\\\"b\\\\"},
    {"WindowsPath", "C:\\tmp\\x", "C:\\\\tmp\\\\x"},
    {"SingleQuoteUntouched", "it's", "it's"},
    {"AllAsciiPunctuation", "!#$%&'()*+,-./:;<=>?@[]^_`{|}~", "!#$%&'()*+,-./:;<=>?@[]^_`{|}~"},
    {"Japanese", "日本語のテキスト", "日本語のテキスト"},
    // e + combining acute, and a combining enclosing circle (Me).
    {"CombiningMarks", "e\u0301x\u20dd", "e\u0301x\u20dd"},
    {"ArabicIndicDigits", "\u0661\u0662", "\u0661\u0662"},
    {"ReplacementCharacter", "\ufffd", "\ufffd"},
};
INSTANTIATE_TEST_SUITE_P(Printable, QuoteTextTest, testing::ValuesIn(kPlainCases), caseName);

const QuoteCase kControlCases[] = {
    {"LineFeed", "a\nb", "a\\nb"},
    {"CarriageReturn", "\r", "\\r"},
    {"Tab", "\t", "\\t"},
    {"Bell", "\a", "\\a"},
    {"Backspace", "\b", "\\b"},
    {"FormFeed", "\f", "\\f"},
    {"VerticalTab", "\v", "\\v"},
    {"Nul", "a\0b"sv, "a\\x00b"},
    {"StartOfHeading", "\x01", "\\x01"},
    {"Escape", "\x1b[0m", "\\x1b[0m"},
    {"UnitSeparator", "\x1f", "\\x1f"},
    {"Delete", "\x7f", "\\u007f"},
    {"C1Control", "\u0080\u009f", "\\u0080\\u009f"},
};
INSTANTIATE_TEST_SUITE_P(Controls, QuoteTextTest, testing::ValuesIn(kControlCases), caseName);

const QuoteCase kInvisibleCases[] = {
    {"NoBreakSpace", "a\u00a0b", "a\\u00a0b"},
    {"SoftHyphen", "\u00ad", "\\u00ad"},
    {"IdeographicSpace", "\u3000", "\\u3000"},
    {"ZeroWidthSpace", "\u200b", "\\u200b"},
    {"LineSeparator", "\u2028", "\\u2028"},
    {"ByteOrderMark", "\ufeff", "\\ufeff"},
    {"Unassigned", "\u0378", "\\u0378"},
    {"PrivateUse", "\ue000", "\\ue000"},
    {"NonCharacter", "\xef\xbf\xbf", "\\uffff"},
    // Above U+FFFF: eight digits with a capital U.
    {"LanguageTag", "\U000e0001", "\\U000e0001"},
    {"SupplementaryPrivateUse", "\U000f0000", "\\U000f0000"},
    {"UnassignedAstral", "\U0002fffd", "\\U0002fffd"},
    {"LastCodePoint", "\xf4\x8f\xbf\xbf", "\\U0010ffff"},
};
INSTANTIATE_TEST_SUITE_P(NotPrintable, QuoteTextTest, testing::ValuesIn(kInvisibleCases), caseName);

// Lying above U+FFFF is no reason to escape: U+E0100 stays as it is, while U+E0001 in the table
// before does not.
const QuoteCase kAstralPrintableCases[] = {
    {"Emoji", "\U0001f600", "\U0001f600"},
    {"LinearB", "\U00010000", "\U00010000"},
    {"CjkExtensionB", "\U00020000\U0002a6df", "\U00020000\U0002a6df"},
    {"VariationSelector", "\U000e0100", "\U000e0100"},
};
INSTANTIATE_TEST_SUITE_P(AstralPrintable, QuoteTextTest, testing::ValuesIn(kAstralPrintableCases),
                         caseName);

// Each offending byte is escaped on its own and decoding goes on with the
// next byte, so what follows a bad sequence still shows as itself.
const QuoteCase kInvalidUtf8Cases[] = {
    {"LoneContinuation", "a\x80z", "a\\x80z"},
    {"TwoContinuations", "\xbf\xbf", "\\xbf\\xbf"},
    {"InvalidLeadBytes", "\xff\xfe", "\\xff\\xfe"},
    {"TruncatedAtEnd2", "ab\xc3", "ab\\xc3"},
    {"TruncatedAtEnd3", "\xe6\x97", "\\xe6\\x97"},
    {"TruncatedAtEnd4", "\xf0\x9f\x98", "\\xf0\\x9f\\x98"},
    {"TruncatedBeforeAscii", "\xe6\x97z", "\\xe6\\x97z"},
    {"TruncatedBeforeValid", "\xe6\x97\xe6\x97\xa5", "\\xe6\\x97日"},
    {"InvalidThenJapanese", "\xff日本", "\\xff日本"},
    {"OverlongSlash2", "\xc0\xaf", "\\xc0\\xaf"},
    {"OverlongC1", "\xc1\xbf", "\\xc1\\xbf"},
    {"OverlongNul3", "\xe0\x80\x80", "\\xe0\\x80\\x80"},
    {"Overlong3", "\xe0\x9f\xbf", "\\xe0\\x9f\\xbf"},
    {"Overlong4", "\xf0\x8f\xbf\xbf", "\\xf0\\x8f\\xbf\\xbf"},
    {"HighSurrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
    {"LowSurrogate", "\xed\xbf\xbf", "\\xed\\xbf\\xbf"},
    {"SurrogatePair", "\xed\xa0\xbd\xed\xb8\x80", "\\xed\\xa0\\xbd\\xed\\xb8\\x80"},
    {"AboveMaxF4", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    {"AboveMaxF5", "\xf5\x80\x80\x80", "\\xf5\\x80\\x80\\x80"},
    {"FiveByteForm", "\xf8\x88\x80\x80\x80", "\\xf8\\x88\\x80\\x80\\x80"},
    // The smallest and largest values each lead byte allows are valid.
    {"SmallestTwoByte", "\xc2\x80", "\\u0080"},
    {"SmallestThreeByte", "\xe0\xa0\x80", "\xe0\xa0\x80"},
    {"LastBeforeSurrogates", "\xed\x9f\xbf", "\\ud7ff"},
    {"FirstAfterSurrogates", "\xee\x80\x80", "\\ue000"},
    {"SmallestFourByte", "\xf0\x90\x80\x80", "\xf0\x90\x80\x80"},
};
INSTANTIATE_TEST_SUITE_P(InvalidUtf8, QuoteTextTest, testing::ValuesIn(kInvalidUtf8Cases),
                         caseName);

// The type can hold values past the last code point, 0x10ffff; the table includes two of them,
// which must be answered with false.
struct PrintableCase {
  char32_t c;
  bool printable;
};

// Edges of table ranges, the First/Last blocks of UnicodeData.txt and the
// ends of the code space.
const PrintableCase kPrintableCases[] = {
    {0x0000, false},  {0x001f, false},   {0x0020, true},    {0x0021, true},      {0x007e, true},
    {0x007f, false},  {0x009f, false},   {0x00a0, false},   {0x00a1, true},      {0x00ac, true},
    {0x00ad, false},  {0x00ae, true},    {0x0300, true},    {0x0377, true},      {0x0378, false},
    {0x2027, true},   {0x2028, false},   {0x3000, false},   {0x3001, true},      {0x4e00, true},
    {0x9fff, true},   {0xac00, true},    {0xd7a3, true},    {0xd7a4, false},     {0xd800, false},
    {0xdfff, false},  {0xe000, false},   {0xf8ff, false},   {0xf900, true},      {0xfffd, true},
    {0xffff, false},  {0x10000, true},   {0x1f600, true},   {0x20000, true},     {0x2a6df, true},
    {0x2a6e0, false}, {0xe0001, false},  {0xe0100, true},   {0xe01ef, true},     {0xe01f0, false},
    {0xf0000, false}, {0x10ffff, false}, {0x110000, false}, {0xffffffff, false},
};

TEST(IsPrintableTest, CategoryBoundaries) {
  for (const PrintableCase& c : kPrintableCases) {
    // The cast makes the message show the code point as a hexadecimal number; C++20 streams do not
    // accept a char32_t.
    EXPECT_EQ(isPrintable(c.c), c.printable) << "U+" << std::hex << static_cast<unsigned long>(c.c);
  }
}

// Only control characters change; what is appended goes after what out held.
TEST(AppendEscaped, ControlCharactersAndNothingElse) {
  struct Case {
    std::string_view input;
    std::string_view escaped;
  };
  // Backslashes are not doubled, so the result cannot be turned back: a line feed and a typed
  // backslash followed by n both read as \n.
  const Case kCases[] = {
      {"plain text", "plain text"},
      {"", ""},
      {"a\nb\r\tc", "a\\nb\\r\\tc"},
      {"\x1b[31mRED", "\\x1b[31mRED"},
      {"\x7f\x1f\x01", "\\x7f\\x1f\\x01"},
      {"a\0b"sv, "a\\x00b"},
      // Kept as they are: a blank, backslashes, Japanese, invalid UTF-8.
      {" \\n 日本語 \xff\xfe\x80", " \\n 日本語 \xff\xfe\x80"},
      {"\n", "\\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.input));
    // Text already in place makes the test fail if the call overwrites the string instead of
    // appending to it.
    std::string out = "kept:";
    appendEscaped(&out, c.input);
    EXPECT_EQ(out, "kept:" + std::string(c.escaped));
  }
}

TEST(AddComma, Values) {
  struct Case {
    std::int64_t value;
    const char* text;
  };
  // Groups of three are counted from the right and the sign is not a digit, so -100 gets no comma
  // and -1000 gets one. INT64_MIN is the edge case: its magnitude does not fit in an int64_t, so
  // simply negating it would overflow.
  const Case kCases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {10485760, "10,485,760"},
      {100000, "100,000"},
      {1000000, "1,000,000"},
      {INT64_MAX, "9,223,372,036,854,775,807"},
      {-1, "-1"},
      {-100, "-100"},
      {-1000, "-1,000"},
      {-123456, "-123,456"},
      {INT64_MIN, "-9,223,372,036,854,775,808"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(addComma(c.value), c.text);
  }
}

// The record header and the file names are made of these: padded as
// printf's "%0*lld" pads, the sign among the width, for the extremes too.
TEST(PutPadded, AsPrintfPadsThem) {
  const long long kValues[] = {LLONG_MIN, LLONG_MIN + 1, -123456, -10,      -9, -1, 0, 1, 9, 10, 99,
                               100,       999999,        1000000, LLONG_MAX};
  // LLONG_MIN takes 20 characters with its sign, so 20 fits it exactly and 21 adds one zero. A
  // width smaller than the number cuts nothing off; -10 in 6 is -00010, the zeros after the sign.
  const int kWidths[] = {0, 1, 2, 4, 6, 7, 20, 21, 30};
  for (const long long v : kValues) {
    for (const int width : kWidths) {
      SCOPED_TRACE(std::to_string(v) + " in " + std::to_string(width));
      // The widest result is 30 characters, so 64 leaves room for it and snprintf's final NUL.
      char expected[64];
      std::snprintf(expected, sizeof expected, "%0*lld", width, v);
      char got[64];
      // The returned pointer is one past the last character written, and the string is built from
      // that range, so no terminating NUL is relied on.
      char* end = putPadded(got, v, width);
      EXPECT_EQ(std::string(got, end), expected);
    }
  }
}

TEST(CleanDir, QuotesGoAndBackslashesTurn) {
  struct Case {
    const char* typed;
    const char* cleaned;
  };
  // Quotes are dropped wherever they stand, not just as a surrounding pair: a"b\c becomes ab/c. A
  // pair with nothing between leaves an empty string.
  const Case kCases[] = {
      {"\"C:\\Users\\me\\data\"", "C:/Users/me/data"},
      {"\"\"", ""},
      {"a\"b\\c", "ab/c"},
      {"/already/clean", "/already/clean"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(cleanDir(c.typed), c.cleaned);
  }
}

}  // namespace
