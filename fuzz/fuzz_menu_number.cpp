// parseMenuNumber on any text, checked against std::from_chars: an optional
// sign and ASCII digits give their value, clamped to 64 bits; anything else
// gives 0, unless the leading digits already exceed 64 bits unsigned.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "fuzz_util.h"
#include "menu.h"

namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Compared as text, so that the check shares no arithmetic with the parser.
bool exceedsUint64(std::string_view digits) {
  const std::size_t nonZero = digits.find_first_not_of('0');
  if (nonZero == std::string_view::npos) return false;
  digits.remove_prefix(nonZero);
  constexpr std::string_view kLargest = "18446744073709551615";
  return digits.size() > kLargest.size() || (digits.size() == kLargest.size() && digits > kLargest);
}

void checkText(std::string_view text) {
  const std::int64_t got = parseMenuNumber(text);
  const std::string seen = fuzzutil::shown(text) + " -> " + std::to_string(got);
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) i = 1;
  const std::size_t digitsEnd = text.find_first_not_of("0123456789", i);
  const std::string_view digits =
      text.substr(i, digitsEnd == std::string_view::npos ? std::string_view::npos : digitsEnd - i);
  const std::int64_t limit = negative ? kMin : kMax;
  if (exceedsUint64(digits)) {
    FUZZ_CHECK(got == limit, seen);
    return;
  }
  if (digits.empty() || digitsEnd != std::string_view::npos) {
    FUZZ_CHECK(got == 0, seen);
    return;
  }
  // from_chars takes a minus sign but no plus sign.
  const std::string_view number = text.substr(negative ? 0 : i);
  std::int64_t want = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), want);
  if (ec == std::errc::result_out_of_range) want = limit;
  FUZZ_CHECK(end == number.data() + number.size(), seen);
  FUZZ_CHECK(got == want, seen + ", want " + std::to_string(want));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  checkText(fuzzutil::asText(data, size));

  // Every value reads back from its decimal text, signed and zero-padded too.
  std::int64_t value = 0;
  std::memcpy(&value, data, size < sizeof value ? size : sizeof value);
  const std::string text = std::to_string(value);
  FUZZ_CHECK(parseMenuNumber(text) == value, text);
  if (value >= 0) {
    FUZZ_CHECK(parseMenuNumber("+" + text) == value, text);
    FUZZ_CHECK(parseMenuNumber("000" + text) == value, text);
  } else {
    FUZZ_CHECK(parseMenuNumber("-000" + text.substr(1)) == value, text);
  }
  return 0;
}
