/*
 * Checks, with tables of literal cases, how a file size splits into whole blocks plus a remainder
 * and how a sample's name is zero-padded.
 */
#include "file_generator.h"

#include <gtest/gtest.h>

namespace {

TEST(BlockLayout, WholeAndPartialBlocks) {
  struct Case {
    std::int64_t size;
    std::int64_t cnt;
    std::int64_t sizeFrac;
  };
  // An exact multiple leaves no partial block: 10485760 gives 1 and 0, while one byte less gives 0
  // and 10485759.
  const Case kCases[] = {
      {0, 0, 0},
      {1, 0, 1},
      {10485759, 0, 10485759},
      {10485760, 1, 0},
      {10485761, 1, 1},
      {15000000, 1, 4514240},
      {25000000, 2, 4028480},
      {2147483648, 204, 8388608},
      {INT64_MAX, 879609302220, 8388607},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.size);
    const BlockLayout layout = blockLayout(c.size);
    EXPECT_EQ(layout.cnt, c.cnt);
    EXPECT_EQ(layout.sizeFrac, c.sizeFrac);
    EXPECT_EQ(layout.cnt * sizePar + layout.sizeFrac, c.size);
  }
}

TEST(SampleFileName, WidthFollowsCount) {
  struct Case {
    std::int64_t number;
    std::int64_t num;
    const char* name;
  };
  // The total sets a minimum width, so 7 of 100 becomes 007, but 1000 of 999 keeps all four
  // digits.
  const Case kCases[] = {
      {1, 1, "sample_1"},    {9, 9, "sample_9"},        {1, 10, "sample_01"},
      {10, 10, "sample_10"}, {7, 100, "sample_007"},    {100, 100, "sample_100"},
      {1, 99, "sample_01"},  {12, 1000, "sample_0012"}, {1000, 999, "sample_1000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sampleFileName(c.number, c.num), c.name);
  }
}

}  // namespace
