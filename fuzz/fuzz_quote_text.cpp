// quoteText on any bytes: a literal that shows every byte unambiguously and
// reads back to the input.
#include <cstdint>

#include "fuzz_util.h"
#include "text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzzutil::asText(data, size);
  const std::string quoted = quoteText(input);
  const std::string seen = fuzzutil::shown(input) + " -> " + fuzzutil::shown(quoted);
  FUZZ_CHECK(fuzzutil::isValidUtf8(quoted), seen);
  FUZZ_CHECK(quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"', seen);
  // No byte below 0x20 or 0x7f, and no C1 control either.
  FUZZ_CHECK(fuzzutil::noRawControls(quoted), seen);
  std::string back;
  FUZZ_CHECK(fuzzutil::unquote(quoted, &back), seen);
  FUZZ_CHECK(back == input, seen + " -> " + fuzzutil::shown(back));
  return 0;
}
