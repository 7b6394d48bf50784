#include "digits.h"

namespace {

// The value of c as a digit of any base up to 36, or 36 for no digit.
unsigned digitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  const char lower = static_cast<char>(c | 0x20);
  if (lower >= 'a' && lower <= 'z') return static_cast<unsigned>(lower - 'a' + 10);
  return 36;
}

}  // namespace

Digits readDigits(std::string_view text, unsigned base, bool underscores) {
  Digits d;
  for (; d.length < text.size(); ++d.length) {
    const char c = text[d.length];
    if (c == '_' && underscores) continue;
    const unsigned digit = digitValue(c);
    if (digit >= base) break;
    if (d.value > (UINT64_MAX - digit) / base) {
      d.overflow = true;
      break;
    }
    d.value = d.value * base + digit;
  }
  return d;
}
