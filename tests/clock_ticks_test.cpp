// Windows clock readings as nanoseconds, against values worked by hand.
#include "clock_ticks.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(TicksToNanos, ExactAndWithoutOverflow) {
  struct Case {
    std::int64_t ticks;
    std::int64_t frequency;
    std::int64_t nanos;
  };
  const Case kCases[] = {
      {0, 10'000'000, 0},
      {1, 10'000'000, 100},
      {3, 3, 1'000'000'000},
      // 1,000 s and 5 ticks of 100 ns.
      {10'000'000'005, 10'000'000, 1'000'000'000'500},
      // One hour and one tick of the ACPI timer: 10^9 / 3,579,545 = 279.36 ns.
      {3'579'545LL * 3600 + 1, 3'579'545, 3'600'000'000'279},
      // A year of uptime at 10 MHz: ticks times 10^9 is beyond 2^63.
      {315'360'000'000'000, 10'000'000, 31'536'000'000'000'000},
      // Thirty days on a 3 GHz counter, less one tick: 1/3 ns short.
      {3'000'000'000LL * 2'592'000 - 1, 3'000'000'000, 2'592'000'000'000'000 - 1},
      // 290 years at 1 GHz, close to the end of the 64-bit range.
      {9'145'440'000'000'000'000, 1'000'000'000, 9'145'440'000'000'000'000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.ticks << " at " << c.frequency << " Hz");
    EXPECT_EQ(ticksToNanos(c.ticks, c.frequency), c.nanos);
  }
}

TEST(FileTime, UnixNanosAndMicrosecond) {
  // 1970-01-01 00:00:00 UTC is 11,644,473,600 s after 1601-01-01.
  EXPECT_EQ(fileTimeToUnixNanos(116'444'736'000'000'000), 0);
  EXPECT_EQ(fileTimeMicrosecond(116'444'736'000'000'000), 0);
  // 2024-01-02 03:04:05.1234567 UTC: 1,704,164,645 s after 1970.
  EXPECT_EQ(fileTimeToUnixNanos(133'486'382'451'234'567), 1'704'164'645'123'456'700);
  EXPECT_EQ(fileTimeMicrosecond(133'486'382'451'234'567), 123'456);
  EXPECT_EQ(fileTimeMicrosecond(133'486'382'459'999'999), 999'999);
}

}  // namespace
