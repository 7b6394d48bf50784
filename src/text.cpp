#include "text.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <iterator>

#include "utf8.h"

namespace {

struct CodeRange {
  char32_t first;
  char32_t last;
};

// Must stay in ascending order without overlaps: isPrintable searches it by halves, comparing the
// last of each range.
constexpr CodeRange kPrintableRanges[] = {
#include "unicode_table.inc"
};

constexpr char kHexDigits[] = "0123456789abcdef";

void appendHex(std::string& out, char32_t value, int digits) {
  // Highest digit first, padded with zeros: 0xe9 in 4 digits gives "00e9".
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    out += kHexDigits[(value >> shift) & 0xf];
  }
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

void appendEscaped(std::string* out, std::string_view text) {
  std::size_t plain = 0;  // start of the bytes not yet appended
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != 0x7f) continue;
    // Plain bytes are copied as whole runs: "a\tb" appends "a", then the escape, and the "b" after
    // the loop.
    out->append(text.substr(plain, i - plain));
    plain = i + 1;
    *out += '\\';
    switch (c) {
      case '\n': *out += 'n'; break;
      case '\r': *out += 'r'; break;
      case '\t': *out += 't'; break;
      default:
        *out += 'x';
        appendHex(*out, c, 2);
        break;
    }
  }
  out->append(text.substr(plain));
}

bool isPrintable(char32_t c) {
  if (c == U' ') return true;
  const auto it = std::lower_bound(std::begin(kPrintableRanges), std::end(kPrintableRanges), c,
                                   [](const CodeRange& r, char32_t v) { return r.last < v; });
  // The search finds the first range that ends at or after c; when c lies in a gap, that range
  // starts beyond it.
  return it != std::end(kPrintableRanges) && it->first <= c;
}

std::string quoteText(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  std::size_t i = 0;
  while (i < s.size()) {
    const Decoded d = decodeOne(s.substr(i), Surrogates::kRefused);
    if (!d.valid) {
      // Only the first byte of a bad sequence is consumed, so a valid
      // character hiding behind it still shows as itself.
      out += "\\x";
      appendHex(out, static_cast<unsigned char>(s[i]), 2);
      ++i;
      continue;
    }
    const char32_t c = d.codePoint;
    const std::size_t len = d.length;
    if (c == U'"' || c == U'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (const char e = namedEscape(c)) {
      out += '\\';
      out += e;
    } else if (c < 0x20) {
      // Only controls without a letter of their own get here, such as 0x1b.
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
  char digits[24];
  const char* const end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
  const char* first = digits;
  if (value < 0) {
    *p++ = '-';
    ++first;
    --width;
  }
  for (auto n = end - first; n < width; ++n) *p++ = '0';
  return std::copy(first, end, p);
}

std::string addComma(std::int64_t value) {
  char plain[24];
  const char* end = putPadded(plain, value, 1);
  // Leaves the sign out of the count; with it, -123 would become "-,123".
  const char* digits = plain + (value < 0 ? 1 : 0);
  const auto count = static_cast<std::size_t>(end - digits);
  std::string grouped = value < 0 ? "-" : "";
  grouped.reserve(1 + count + count / 3);
  for (std::size_t i = 0; i < count; ++i) {
    // For 1234567 the commas fall before i = 1 and i = 4, giving "1,234,567".
    if (i > 0 && (count - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string forwardSlashes(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// Drops every double quote, wherever it stands: "C:\data" typed with its quotes becomes C:/data.
std::string cleanDir(const std::string& dir) {
  std::string cleaned = forwardSlashes(dir);
  std::erase(cleaned, '"');
  return cleaned;
}
