/*
 * Runs parseMenuNumber over a table of texts, pinning down that malformed text gives 0, the same
 * as a real "0", while numbers out of range clamp to the nearer int64 limit.
 */
#include "menu.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseMenuNumber, Values) {
  struct Case {
    const char* text;
    std::int64_t value;
  };
  // 18446744073709551615 is 2^64 - 1 and still fits 64 unsigned bits, so a trailing x makes it 0;
  // one more overflows, and the x no longer matters.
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
    // A failed EXPECT lets the remaining rows run.
    EXPECT_EQ(parseMenuNumber(c.text), c.value);
  }
}

}  // namespace
