#include "text.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

struct CodeRange {
  char32_t first;
  char32_t last;
};

constexpr CodeRange kPrintableRanges[] = {
#include "unicode_table.inc"
};

constexpr char kHexDigits[] = "0123456789abcdef";

void appendHex(std::string& out, char32_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    out += kHexDigits[(value >> shift) & 0xf];
  }
}

bool isContinuation(unsigned char b) { return (b & 0xc0) == 0x80; }

// Decodes the character starting at s[i] under the strict rules (no overlong
// forms, no surrogates, nothing above U+10FFFF, nothing cut short). Returns
// its length in bytes, or 0 when the bytes there are not valid UTF-8.
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t* cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  }
  std::size_t len;
  char32_t value;
  // The allowed range of the second byte is what rules out overlong forms,
  // surrogates and values past U+10FFFF.
  unsigned char lo = 0x80, hi = 0xbf;
  if (b0 >= 0xc2 && b0 <= 0xdf) {
    len = 2;
    value = b0 & 0x1f;
  } else if (b0 >= 0xe0 && b0 <= 0xef) {
    len = 3;
    value = b0 & 0x0f;
    if (b0 == 0xe0) lo = 0xa0;
    if (b0 == 0xed) hi = 0x9f;
  } else if (b0 >= 0xf0 && b0 <= 0xf4) {
    len = 4;
    value = b0 & 0x07;
    if (b0 == 0xf0) lo = 0x90;
    if (b0 == 0xf4) hi = 0x8f;
  } else {
    return 0;
  }
  if (s.size() - i < len) return 0;
  const auto b1 = static_cast<unsigned char>(s[i + 1]);
  if (b1 < lo || b1 > hi) return 0;
  value = (value << 6) | (b1 & 0x3f);
  for (std::size_t k = 2; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if (!isContinuation(b)) return 0;
    value = (value << 6) | (b & 0x3f);
  }
  *cp = value;
  return len;
}

// The C escapes for control characters that have one, else 0.
char namedEscape(char32_t c) {
  switch (c) {
    case '\n': return 'n';
    case '\r': return 'r';
    case '\t': return 't';
    case '\a': return 'a';
    case '\b': return 'b';
    case '\f': return 'f';
    case '\v': return 'v';
    default: return 0;
  }
}

}  // namespace

bool isPrintable(char32_t c) {
  if (c == U' ') return true;
  const auto it = std::lower_bound(std::begin(kPrintableRanges), std::end(kPrintableRanges), c,
                                   [](const CodeRange& r, char32_t v) { return r.last < v; });
  return it != std::end(kPrintableRanges) && it->first <= c;
}

std::string quoteText(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t c = 0;
    const std::size_t len = decodeUtf8(s, i, &c);
    if (len == 0) {
      // Only the first byte of a bad sequence is consumed, so a valid
      // character hiding behind it still shows as itself.
      out += "\\x";
      appendHex(out, static_cast<unsigned char>(s[i]), 2);
      ++i;
      continue;
    }
    if (c == U'"' || c == U'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (const char e = namedEscape(c)) {
      out += '\\';
      out += e;
    } else if (c < 0x20) {
      out += "\\x";
      appendHex(out, c, 2);
    } else if (isPrintable(c)) {
      out.append(s.substr(i, len));
    } else if (c <= 0xffff) {
      out += "\\u";
      appendHex(out, c, 4);
    } else {
      out += "\\U";
      appendHex(out, c, 8);
    }
    i += len;
  }
  out += '"';
  return out;
}

char* putPadded(char* p, long long value, int width) {
  char digits[20];
  int n = 0;
  // Negated unsigned, so that the smallest value has a magnitude too.
  const auto bits = static_cast<unsigned long long>(value);
  unsigned long long magnitude = value < 0 ? 0 - bits : bits;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  if (value < 0) {
    *p++ = '-';
    --width;
  }
  for (; width > n; --width) *p++ = '0';
  while (n > 0) *p++ = digits[--n];
  return p;
}

std::string addComma(std::int64_t value) {
  char plain[24];
  const char* end = putPadded(plain, value, 1);
  const char* digits = plain + (value < 0 ? 1 : 0);
  const auto count = static_cast<std::size_t>(end - digits);
  std::string grouped = value < 0 ? "-" : "";
  grouped.reserve(1 + count + count / 3);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0 && (count - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string forwardSlashes(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

std::string cleanDir(const std::string& dir) {
  std::string cleaned = forwardSlashes(dir);
  std::erase(cleaned, '"');
  return cleaned;
}
