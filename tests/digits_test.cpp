// The shared digit loop: where it stops, and the exact point of overflow in
// each base.
#include "digits.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadDigits, StopsAtTheFirstOtherCharacterOrAtOverflow) {
  struct Case {
    const char* text;
    unsigned base;
    // When false, an underscore ends the number like any other character, so 1_000 reads as 1.
    bool underscores;
    // What the accepted digits make; the digit that would overflow is left out, so
    // 18446744073709551616 gives 1844674407370955161, its first 19 digits.
    std::uint64_t value;
    // Counts accepted underscores too: 1_0000000000000000 in base 16 stops after the 1, the
    // underscore and 15 zeros, 17 characters worth 2^60, as one more zero would make 2^64.
    std::size_t length;
    // True only where a valid digit did not fit; reaching UINT64_MAX exactly leaves it false.
    bool overflow;
  };
  const Case kCases[] = {
      {"", 10, false, 0, 0, false},
      {"123x4", 10, false, 123, 3, false},
      {"1_000", 10, false, 1, 1, false},
      {"1_000", 10, true, 1000, 5, false},
      {"_", 10, true, 0, 1, false},
      {"789", 8, false, 7, 1, false},
      {"fFz", 16, false, 255, 2, false},
      {"101", 2, false, 5, 3, false},
      {"zZ", 36, false, 35 * 36 + 35, 2, false},
      {"18446744073709551615", 10, false, UINT64_MAX, 20, false},
      {"18446744073709551616", 10, false, 1844674407370955161, 19, true},
      {"184467440737095516150", 10, false, UINT64_MAX, 20, true},
      {"ffffffffffffffff", 16, false, UINT64_MAX, 16, false},
      {"1_0000000000000000", 16, true, std::uint64_t{1} << 60, 17, true},
      {"1777777777777777777777", 8, false, UINT64_MAX, 22, false},
      {"2000000000000000000000", 8, false, std::uint64_t{1} << 61, 21, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.text) + " base " + std::to_string(c.base));
    const Digits d = readDigits(c.text, c.base, c.underscores);
    EXPECT_EQ(d.value, c.value);
    EXPECT_EQ(d.length, c.length);
    EXPECT_EQ(d.overflow, c.overflow);
  }
}

}  // namespace
