// Windows clock readings in the program's units: the performance counter's
// ticks and FILETIME's 100-ns ticks since 1601 as nanoseconds. Plain C++, so
// that the tests run on every system.
#pragma once

#include <cstdint>

// Nanoseconds of ticks counted at frequency ticks a second (positive), exact
// to the nanosecond below and without overflow for any count a counter
// below 9 GHz reaches in 290 years.
std::int64_t ticksToNanos(std::int64_t ticks, std::int64_t frequency);

// Nanoseconds since 1970-01-01 00:00:00 UTC of a FILETIME's 100-ns ticks
// since 1601-01-01.
std::int64_t fileTimeToUnixNanos(std::int64_t fileTimeTicks);

// The microseconds within the second of a FILETIME.
int fileTimeMicrosecond(std::int64_t fileTimeTicks);
