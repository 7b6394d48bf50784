// The platform's clock and data buffers, checked against the system itself.
#include "platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ctime>

namespace {

int microsecondsOf(const timespec& ts) { return static_cast<int>(ts.tv_nsec / 1000); }

bool sameMoment(const platform::LocalTime& t, const timespec& ts) {
  tm parts;
#ifdef _WIN32
  localtime_s(&parts, &ts.tv_sec);
#else
  localtime_r(&ts.tv_sec, &parts);
#endif
  return t.year == parts.tm_year + 1900 && t.month == parts.tm_mon + 1 && t.day == parts.tm_mday &&
         t.hour == parts.tm_hour && t.minute == parts.tm_min && t.second == parts.tm_sec;
}

// Record times must move on with the clock: sampled until a while after the
// second has changed, each reading lies between the clock just before and
// just after it.
TEST(LocalTimeNow, FollowsTheClockAcrossASecond) {
  timespec start;
  clock_gettime(CLOCK_REALTIME, &start);
  int samplesInNextSecond = 0;
  while (samplesInNextSecond < 1000) {
    timespec before, after;
    clock_gettime(CLOCK_REALTIME, &before);
    const platform::LocalTime t = platform::localTimeNow();
    clock_gettime(CLOCK_REALTIME, &after);
    if (before.tv_sec == after.tv_sec) {
      ASSERT_TRUE(sameMoment(t, before))
          << t.hour << ":" << t.minute << ":" << t.second << " at " << before.tv_sec;
      ASSERT_GE(t.microsecond, microsecondsOf(before));
      ASSERT_LE(t.microsecond, microsecondsOf(after));
      if (before.tv_sec != start.tv_sec) ++samplesInNextSecond;
    } else {
      ASSERT_TRUE(sameMoment(t, before) || sameMoment(t, after));
    }
  }
}

// A buffer of 2 MiB or more starts on a 2 MiB boundary on Linux, so that all
// its whole 2 MiB stretches can be huge pages. Every byte is written: the
// sanitizer build reports a buffer shorter than asked for.
TEST(AllocateDataBuffer, SizesAndAlignment) {
  constexpr std::size_t mib = 1024 * 1024;
  const std::size_t kSizes[] = {0,       1,        4096,         2 * mib - 1,   2 * mib,
                                3 * mib, 10 * mib, 10 * mib + 1, 8 * mib + 4095};
  for (const std::size_t n : kSizes) {
    SCOPED_TRACE(n);
    const platform::DataBuffer buf = platform::allocateDataBuffer(n);
    ASSERT_NE(buf.get(), nullptr);
#ifdef __linux__
    if (n >= 2 * mib) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buf.get()) % (2 * mib), 0u);
    }
#endif
    std::memset(buf.get(), 0x5a, n);
  }
}

}  // namespace
