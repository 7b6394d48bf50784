#include "command_line.h"

#include <gtest/gtest.h>

namespace {

// Cuts at blanks, with no quoting. Runs of blanks yield no empty words, so "" gives an empty list
// and "-s= 5" gives "-s=" and "5". An empty or blank-holding argument therefore cannot be written
// this way and needs a word list passed directly.
std::vector<std::string> splitWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  for (const char c : line) {
    if (c == ' ') {
      // The flag keeps leading and repeated blanks from adding empty words.
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  // The last word has no blank after it to push it.
  if (inWord) words.push_back(word);
  return words;
}

// Sets just the folder; size and count keep the values Settings starts with, which the tables
// below expect as 10485760 and 10.
Settings testDefaults() {
  Settings s;
  s.dir = "/work";
  return s;
}

TEST(ParseOptions, Words) {
  struct Case {
    const char* words;  // split at blanks
    ParseOutcome outcome;
    const char* dir;
    std::int64_t size;
    std::int64_t num;
    const char* error;
  };
  const Case kCases[] = {
      {"", ParseOutcome::kRun, "/work", 10485760, 10, ""},
      {"-n 3 -s 0", ParseOutcome::kRun, "/work", 0, 3, ""},
      {"-s=0x100", ParseOutcome::kRun, "/work", 256, 10, ""},
      {"-s 010", ParseOutcome::kRun, "/work", 8, 10, ""},
      {"--n=5", ParseOutcome::kRun, "/work", 10485760, 5, ""},
      {"--d /x --s 7", ParseOutcome::kRun, "/x", 7, 10, ""},
      {"-d -n", ParseOutcome::kRun, "-n", 10485760, 10, ""},  // next word whatever it looks like
      {"-n -1", ParseOutcome::kRun, "/work", 10485760, -1, ""},
      {"-n 1 -n 2 -n=3", ParseOutcome::kRun, "/work", 10485760, 3, ""},
      {"-d=", ParseOutcome::kRun, "", 10485760, 10, ""},
      {"-d=a=b", ParseOutcome::kRun, "a=b", 10485760, 10, ""},
      {"-- -n 3", ParseOutcome::kRun, "/work", 10485760, 10, ""},
      {"foo -n 3", ParseOutcome::kRun, "/work", 10485760, 10, ""},
      {"- -n 3", ParseOutcome::kRun, "/work", 10485760, 10, ""},
      {"x", ParseOutcome::kRun, "/work", 10485760, 10, ""},
      {"-n 3 -- -x", ParseOutcome::kRun, "/work", 10485760, 3, ""},
      {"-s -9223372036854775808", ParseOutcome::kRun, "/work", INT64_MIN, 10, ""},
      {"-s 9223372036854775807", ParseOutcome::kRun, "/work", INT64_MAX, 10, ""},
      {"-h", ParseOutcome::kHelp, "", 0, 0, ""},
      {"-help", ParseOutcome::kHelp, "", 0, 0, ""},
      {"--h", ParseOutcome::kHelp, "", 0, 0, ""},
      {"--help", ParseOutcome::kHelp, "", 0, 0, ""},
      {"-h=1", ParseOutcome::kHelp, "", 0, 0, ""},
      {"--help=x", ParseOutcome::kHelp, "", 0, 0, ""},
      {"-n 3 -h -x", ParseOutcome::kHelp, "", 0, 0, ""},
      {"-x", ParseOutcome::kError, "", 0, 0, "flag provided but not defined: -x"},
      {"--x=1", ParseOutcome::kError, "", 0, 0, "flag provided but not defined: -x"},
      {"-H", ParseOutcome::kError, "", 0, 0, "flag provided but not defined: -H"},
      {"-s abc", ParseOutcome::kError, "", 0, 0, "invalid value \"abc\" for flag -s: parse error"},
      {"-d", ParseOutcome::kError, "", 0, 0, "flag needs an argument: -d"},
      {"-n 3 -s", ParseOutcome::kError, "", 0, 0, "flag needs an argument: -s"},
      {"-n 08", ParseOutcome::kError, "", 0, 0, "invalid value \"08\" for flag -n: parse error"},
      {"-s=", ParseOutcome::kError, "", 0, 0, "invalid value \"\" for flag -s: parse error"},
      {"-s= 5", ParseOutcome::kError, "", 0, 0, "invalid value \"\" for flag -s: parse error"},
      {"---n 3", ParseOutcome::kError, "", 0, 0, "bad flag syntax: ---n"},
      {"-=5", ParseOutcome::kError, "", 0, 0, "bad flag syntax: -=5"},
      {"--=5", ParseOutcome::kError, "", 0, 0, "bad flag syntax: --=5"},
      {"-s 9223372036854775808", ParseOutcome::kError, "", 0, 0,
       "invalid value \"9223372036854775808\" for flag -s: value out of range"},
      {"-n -9223372036854775809", ParseOutcome::kError, "", 0, 0,
       "invalid value \"-9223372036854775809\" for flag -n: value out of range"},
      // A text is never read as a number, and names match whole, as written.
      {"-d 08", ParseOutcome::kRun, "08", 10485760, 10, ""},
      {"-d -5 -n 7", ParseOutcome::kRun, "-5", 10485760, 7, ""},
      {"-num 3", ParseOutcome::kError, "", 0, 0, "flag provided but not defined: -num"},
      {"-nn 3", ParseOutcome::kError, "", 0, 0, "flag provided but not defined: -nn"},
      {"-dir /x", ParseOutcome::kError, "", 0, 0, "flag provided but not defined: -dir"},
      {"-N 3", ParseOutcome::kError, "", 0, 0, "flag provided but not defined: -N"},
      {"-hh", ParseOutcome::kError, "", 0, 0, "flag provided but not defined: -hh"},
      {"-hel", ParseOutcome::kError, "", 0, 0, "flag provided but not defined: -hel"},
      {"-string x", ParseOutcome::kError, "", 0, 0, "flag provided but not defined: -string"},
      // The first error stops the parse; later words are not looked at.
      {"-x -y", ParseOutcome::kError, "", 0, 0, "flag provided but not defined: -x"},
      {"-s abc -x", ParseOutcome::kError, "", 0, 0,
       "invalid value \"abc\" for flag -s: parse error"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.words);
    const ParseResult r = parseOptions(splitWords(c.words), testDefaults());
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.error, c.error);
    if (c.outcome == ParseOutcome::kRun) {
      EXPECT_EQ(r.settings.dir.text(), c.dir);
      EXPECT_EQ(r.settings.size, c.size);
      EXPECT_EQ(r.settings.num, c.num);
    }
  }
}

// The working directory stays the default until a folder is given, even
// one named as the default shows it.
TEST(ParseOptions, AGivenFolderIsNoLongerTheWorkingDirectory) {
  struct Case {
    const char* words;
    bool workingDir;
  };
  const Case kCases[] = {
      {"", true}, {"-n 3 -s 0", true}, {"-d /work", false}, {"-d=", false}, {"--d /x", false},
  };
  Settings defaults = testDefaults();
  defaults.dir = TargetDir::workingDir("/work");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.words);
    const ParseResult r = parseOptions(splitWords(c.words), defaults);
    ASSERT_EQ(r.outcome, ParseOutcome::kRun);
    EXPECT_EQ(r.settings.dir.isWorkingDir(), c.workingDir);
  }
}

TEST(ParseOptions, InvalidValueIsQuoted) {
  // The value holds a tab, a quote, the byte FF, which is never valid in UTF-8, and E3 80 80,
  // which is U+3000, a wide space.
  const ParseResult r = parseOptions({"-n", "1\t\"\xff\xe3\x80\x80"}, testDefaults());
  EXPECT_EQ(r.error, "invalid value \"1\\t\\\"\\xff\\u3000\" for flag -n: parse error");
}

// A prefix picks the base, and a bare leading zero means octal: "010" is 8 and "08" fails. An
// underscore must stand between digits or right after the prefix or leading zero. The sign decides
// the limit: 9223372036854775808 is accepted just with a minus. With a bad character behind it,
// that number is a parse error, as it still fits 64 unsigned bits, while twenty nines overflow
// these before the character is reached.
TEST(ParseIntLiteral, Forms) {
  struct Case {
    const char* text;
    bool ok;
    std::int64_t value;
    const char* why;
  };
  const Case kCases[] = {
      {"0", true, 0, ""},
      {"-0", true, 0, ""},
      {"+42", true, 42, ""},
      {"-42", true, -42, ""},
      {"010", true, 8, ""},
      {"0o17", true, 15, ""},
      {"0O17", true, 15, ""},
      {"0x1F", true, 31, ""},
      {"0XfF", true, 255, ""},
      {"0b101", true, 5, ""},
      {"0B11", true, 3, ""},
      {"-0x10", true, -16, ""},
      {"1_000", true, 1000, ""},
      {"0x_ff", true, 255, ""},
      {"0_7", true, 7, ""},
      {"0b_1_0", true, 2, ""},
      {"9223372036854775807", true, INT64_MAX, ""},
      {"-9223372036854775808", true, INT64_MIN, ""},
      {"0x7fffffffffffffff", true, INT64_MAX, ""},
      {"", false, 0, "parse error"},
      {"+", false, 0, "parse error"},
      {"-", false, 0, "parse error"},
      {"--1", false, 0, "parse error"},
      {"08", false, 0, "parse error"},
      {"0x", false, 0, "parse error"},
      {"0b", false, 0, "parse error"},
      {"0x_", false, 0, "parse error"},
      {"0b2", false, 0, "parse error"},
      {"0o8", false, 0, "parse error"},
      {"12a", false, 0, "parse error"},
      {" 1", false, 0, "parse error"},
      {"1 ", false, 0, "parse error"},
      {"_1", false, 0, "parse error"},
      {"1_", false, 0, "parse error"},
      {"1__0", false, 0, "parse error"},
      {"0x__1", false, 0, "parse error"},
      {"1e3", false, 0, "parse error"},
      {"１", false, 0, "parse error"},  // full-width digit
      {"9223372036854775808", false, 0, "value out of range"},
      {"-9223372036854775809", false, 0, "value out of range"},
      {"18446744073709551615", false, 0, "value out of range"},
      {"0x8000000000000000", false, 0, "value out of range"},
      // Digits that overflow before a bad character decide the message.
      {"99999999999999999999x", false, 0, "value out of range"},
      {"99999999999999999999_", false, 0, "value out of range"},
      {"1x99999999999999999999", false, 0, "parse error"},
      {"9223372036854775808x", false, 0, "parse error"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    std::int64_t value = 0;
    // Fresh for each row, so a message from an earlier failure cannot leak into a later success,
    // which expects it empty.
    std::string why;
    EXPECT_EQ(parseIntLiteral(c.text, &value, &why), c.ok);
    EXPECT_EQ(why, c.why);
    // After a failure the number is not checked, so callers should not rely on it.
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(HelpText, Layout) {
  Settings defaults;
  defaults.dir = "D:/data";
  // The whole text is compared, so the order of the options, the four blanks before the tab and
  // the final line end all count.
  EXPECT_EQ(helpText("brimfold", defaults),
            "Usage of brimfold:\n"
            "  -d string\n    \t作成先ディレクトリ (default \"D:/data\")\n"
            "  -n int\n    \tファイルの作成個数 (default 10)\n"
            "  -s int\n    \tファイルサイズ (default 10485760)\n");
}

TEST(HelpText, DefaultParts) {
  struct Case {
    const char* dir;
    // Ends with the line end, so for an empty folder a leftover "(default" part would break the
    // match.
    const char* dLine;
  };
  const Case kCases[] = {
      {"", "  -d string\n    \t作成先ディレクトリ\n"},
      {"/tmp/a\"b\\c", "  -d string\n    \t作成先ディレクトリ (default \"/tmp/a\\\"b\\\\c\")\n"},
      {"/tmp/日本\n", "  -d string\n    \t作成先ディレクトリ (default \"/tmp/日本\\n\")\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.dir);
    Settings defaults;
    defaults.dir = c.dir;
    const std::string text = helpText("./b", defaults);
    // Joining the heading to the expected lines also pins that -d comes straight after it; the
    // options that follow are not compared here.
    EXPECT_NE(text.find(std::string("Usage of ./b:\n") + c.dLine), std::string::npos) << text;
  }
  // The folder is left as Settings starts it and both numbers are zero, so no option shows a
  // default.
  Settings zero;
  zero.size = 0;
  zero.num = 0;
  EXPECT_EQ(helpText("p", zero),
            "Usage of p:\n"
            "  -d string\n    \t作成先ディレクトリ\n"
            "  -n int\n    \tファイルの作成個数\n"
            "  -s int\n    \tファイルサイズ\n");
}

}  // namespace
