#include "run_log.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

TEST(RecordHeader, Layout) {
  struct Case {
    int year, month, day, hour, minute, second, microsecond;
    const char* file;
    unsigned line;
    const char* header;
  };
  const Case kCases[] = {
      {2026, 12, 15, 6, 20, 37, 814048, "src/run_log.cpp", 66,
       "2026/12/15 06:20:37.814048 run_log.cpp:66: "},
      // Within the same second, and then a change of a single field: the
      // header must follow each.
      {2026, 12, 15, 6, 20, 37, 1, "src/menu.cpp", 7, "2026/12/15 06:20:37.000001 menu.cpp:7: "},
      {2027, 12, 15, 6, 20, 37, 1, "src/menu.cpp", 7, "2027/12/15 06:20:37.000001 menu.cpp:7: "},
      {2027, 12, 15, 6, 20, 38, 1, "src/menu.cpp", 7, "2027/12/15 06:20:38.000001 menu.cpp:7: "},
      {2027, 12, 16, 6, 20, 38, 1, "src/menu.cpp", 7, "2027/12/16 06:20:38.000001 menu.cpp:7: "},
      {2026, 1, 2, 0, 0, 0, 0, "/work/main/src/main.cpp", 1,
       "2026/01/02 00:00:00.000000 main.cpp:1: "},
      {1999, 10, 31, 23, 59, 59, 999999, "C:\\src\\menu.cpp", 123456,
       "1999/10/31 23:59:59.999999 menu.cpp:123456: "},
      {987, 9, 9, 9, 9, 9, 5, "file_generator.cpp", 0,
       "0987/09/09 09:09:09.000005 file_generator.cpp:0: "},
      {12345, 1, 1, 1, 1, 1, 1, "a/b\\c.cpp", UINT_MAX,
       "12345/01/01 01:01:01.000001 c.cpp:4294967295: "},
      {2026, 3, 4, 5, 6, 7, 80, "dir/", 9, "2026/03/04 05:06:07.000080 :9: "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.header);
    EXPECT_EQ(recordHeader(c.year, c.month, c.day, c.hour, c.minute, c.second, c.microsecond,
                           c.file, c.line),
              c.header);
  }
}

// The fields are zero-padded as printf's "%0Nd" pads them, signs included,
// whatever values come in.
TEST(RecordHeader, NumbersAsPrintfPadsThem) {
  const int kValues[] = {INT_MIN, INT_MIN + 1, -123456, -1000,  -10,     -9,     -1,
                         0,       1,           9,       10,     99,      100,    999,
                         1000,    9999,        10000,   999999, 1000000, INT_MAX};
  for (const int v : kValues) {
    SCOPED_TRACE(v);
    char expected[160];
    std::snprintf(expected, sizeof expected, "%04d/%02d/%02d %02d:%02d:%02d.%06d x.cpp:7: ", v, v,
                  v, v, v, v, v);
    EXPECT_EQ(recordHeader(v, v, v, v, v, v, v, "x.cpp", 7), expected);
  }
}

// Without a log file the records go to standard error; a message that ends
// with a line end gets no second one, and any other line end is escaped, so
// that a record is one line.
TEST(WriteRecord, OneLineEndPerRecord) {
  struct Case {
    const char* message;
    const char* tail;  // what follows the header
  };
  const Case kCases[] = {
      {"plain", "plain\n"},
      {"ends with a line end\n", "ends with a line end\n"},
      {"two\n\n", "two\\n\n"},
      {"", "\n"},
      {"inner\nline", "inner\\nline\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    Console console;
    RunLog log(console);
    testing::internal::CaptureStderr();
    const unsigned line = __LINE__ + 1;
    log.write(c.message);
    const std::string got = testing::internal::GetCapturedStderr();
    const std::string where = "run_log_test.cpp:" + std::to_string(line) + ": ";
    const std::size_t at = got.find(where);
    ASSERT_NE(at, std::string::npos) << got;
    EXPECT_EQ(at, 27u) << got;  // "YYYY/MM/DD HH:MM:SS.uuuuuu " comes first
    EXPECT_EQ(got.substr(at + where.size()), c.tail);
  }
}

}  // namespace
