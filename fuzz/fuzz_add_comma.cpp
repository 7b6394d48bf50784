// addComma on any 64-bit value: the plain decimal text with a comma before
// every group of three digits counted from the right.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_util.h"
#include "text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::int64_t value = 0;
  std::memcpy(&value, data, size < sizeof value ? size : sizeof value);
  const std::string text = addComma(value);
  const std::string seen = std::to_string(value) + " -> " + text;

  std::string digits;
  for (const char c : text) {
    if (c != ',') digits += c;
  }
  FUZZ_CHECK(digits == std::to_string(value), seen);

  const std::size_t start = value < 0 ? 1 : 0;
  const std::string_view groups = std::string_view(text).substr(start);
  // The first group has one to three digits, every later one exactly three.
  std::size_t first = groups.find(',');
  if (first == std::string_view::npos) first = groups.size();
  FUZZ_CHECK(first >= 1 && first <= 3, seen);
  for (std::size_t i = first; i < groups.size(); i += 4) {
    FUZZ_CHECK(groups[i] == ',' && groups.size() - i >= 4, seen);
    FUZZ_CHECK(groups.substr(i + 1, 3).find(',') == std::string_view::npos, seen);
  }
  return 0;
}
