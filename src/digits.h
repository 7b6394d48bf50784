// Reading the digits of a whole number: the one overflow-checked loop that
// the command line's integer literals and the menu's numbers share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct Digits {
  std::uint64_t value = 0;
  std::size_t length = 0;  // characters taken, underscores included
  bool overflow = false;   // stopped at the digit that took the value past 64 bits
};

// Takes the digits of base (2 to 36; letters of either case for 10 and up)
// from the start of text, and underscores too when underscores is true,
// until the first other character or the first digit that would take the
// value beyond 64 bits unsigned. Where underscores may stand is the
// caller's grammar.
Digits readDigits(std::string_view text, unsigned base, bool underscores);
