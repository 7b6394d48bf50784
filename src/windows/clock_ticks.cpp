#include "clock_ticks.h"

namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
constexpr std::int64_t kFileTicksPerSecond = 10'000'000;
// FILETIME ticks between 1601-01-01 (its origin) and 1970-01-01.
constexpr std::int64_t kUnixEpochFileTicks = 116'444'736'000'000'000;

}  // namespace

std::int64_t ticksToNanos(std::int64_t ticks, std::int64_t frequency) {
  // The count times 10^9 would overflow after some 15 minutes of uptime at
  // 10 MHz; whole seconds and the rest apart do not (the rest times 10^9
  // fits for any frequency below 9 GHz).
  return ticks / frequency * kNanosPerSecond + ticks % frequency * kNanosPerSecond / frequency;
}

std::int64_t fileTimeToUnixNanos(std::int64_t fileTimeTicks) {
  return (fileTimeTicks - kUnixEpochFileTicks) * 100;
}

int fileTimeMicrosecond(std::int64_t fileTimeTicks) {
  return static_cast<int>(fileTimeTicks % kFileTicksPerSecond / 10);
}
