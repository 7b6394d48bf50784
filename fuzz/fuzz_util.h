// Shared pieces of the fuzz targets: a failure that libFuzzer reports as a
// crash, a strict UTF-8 check, an unquoter for quoteText's output, and the
// plain line split that readLine must agree with.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// Stops the run with the failed property and the offending value; libFuzzer
// saves the input as a crash.
#define FUZZ_CHECK(cond, shown)                                                                   \
  do {                                                                                            \
    if (!(cond)) {                                                                                \
      const std::string fuzzShown_ = (shown);                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n  with: %s\n", __FILE__, __LINE__, #cond, \
                   fuzzShown_.c_str());                                                           \
      std::abort();                                                                               \
    }                                                                                             \
  } while (0)

namespace fuzzutil {

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// The bytes as C++ source would write them, for failure messages.
inline std::string shown(std::string_view s) {
  std::string out;
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7f && c != '\\') {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    }
  }
  return out;
}

// Appends the code points of s to *out; false unless s is valid UTF-8 (no
// overlong forms, no surrogates, nothing above U+10FFFF). Written from the
// table in RFC 3629, apart from the program's own decoder.
inline bool decodeAll(std::string_view s, std::vector<char32_t>* out) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra;
    char32_t cp;
    char32_t min;
    if (b0 < 0x80) {
      extra = 0, cp = b0, min = 0;
    } else if ((b0 & 0xe0) == 0xc0) {
      extra = 1, cp = b0 & 0x1f, min = 0x80;
    } else if ((b0 & 0xf0) == 0xe0) {
      extra = 2, cp = b0 & 0x0f, min = 0x800;
    } else if ((b0 & 0xf8) == 0xf0) {
      extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
      return false;
    }
    if (s.size() - i <= static_cast<std::size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3f);
    }
    if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    out->push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

inline bool isValidUtf8(std::string_view s) {
  std::vector<char32_t> ignored;
  return decodeAll(s, &ignored);
}

inline void appendUtf8(std::string* out, char32_t cp) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xc0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    *out += static_cast<char>(0xe0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    *out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    *out += static_cast<char>(0xf0 | (cp >> 18));
    *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    *out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

// Reads exactly `digits` lower-case hex digits at q[*i].
inline bool readHex(std::string_view q, std::size_t* i, int digits, char32_t* value) {
  if (q.size() - *i < static_cast<std::size_t>(digits)) return false;
  *value = 0;
  for (int k = 0; k < digits; ++k) {
    const char c = q[(*i)++];
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else {
      return false;
    }
    *value = (*value << 4) | static_cast<char32_t>(d);
  }
  return true;
}

// Turns a double-quoted literal as quoteText writes it back into the bytes
// it stands for; false when q is no such literal (missing quotes, a bare
// quote inside, an unknown escape).
inline bool unquote(std::string_view q, std::string* out) {
  if (q.size() < 2 || q.front() != '"' || q.back() != '"') return false;
  q = q.substr(1, q.size() - 2);
  out->clear();
  for (std::size_t i = 0; i < q.size();) {
    const char c = q[i++];
    if (c == '"') return false;
    if (c != '\\') {
      *out += c;
      continue;
    }
    if (i == q.size()) return false;
    const char e = q[i++];
    char32_t value;
    switch (e) {
      case '"': *out += '"'; break;
      case '\\': *out += '\\'; break;
      case 'n': *out += '\n'; break;
      case 'r': *out += '\r'; break;
      case 't': *out += '\t'; break;
      case 'a': *out += '\a'; break;
      case 'b': *out += '\b'; break;
      case 'f': *out += '\f'; break;
      case 'v': *out += '\v'; break;
      case 'x':
        if (!readHex(q, &i, 2, &value)) return false;
        *out += static_cast<char>(value);
        break;
      case 'u':
      case 'U':
        if (!readHex(q, &i, e == 'u' ? 4 : 8, &value)) return false;
        if (value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) return false;
        appendUtf8(out, value);
        break;
      default: return false;
    }
  }
  return true;
}

// True when s holds no raw control character: nothing below U+0020 but the
// allowed ones, no DEL and no C1 control. s must be valid UTF-8.
inline bool noRawControls(std::string_view s, std::u32string_view allowed = U"") {
  std::vector<char32_t> cps;
  if (!decodeAll(s, &cps)) return false;
  for (const char32_t c : cps) {
    if ((c < 0x20 || (c >= 0x7f && c <= 0x9f)) && allowed.find(c) == std::u32string_view::npos) {
      return false;
    }
  }
  return true;
}

// UTF-16 bytes in the given order as UTF-8, with U+FFFD for each surrogate
// that is not half of a pair and for an odd last byte. Written from RFC
// 2781, apart from the program's own reader.
inline std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::vector<char32_t> units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
  }
  const auto isHigh = [](char32_t u) { return u >= 0xd800 && u <= 0xdbff; };
  const auto isLow = [](char32_t u) { return u >= 0xdc00 && u <= 0xdfff; };
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t cp = units[i];
    if (isHigh(cp) && i + 1 < units.size() && isLow(units[i + 1])) {
      cp = 0x10000 + ((cp - 0xd800) << 10) + (units[++i] - 0xdc00);
    } else if (isHigh(cp) || isLow(cp)) {
      cp = 0xfffd;
    }
    appendUtf8(&out, cp);
  }
  if (bytes.size() % 2 != 0) appendUtf8(&out, 0xfffd);
  return out;
}

// The lines of text split at "\n", each without a "\r" right before its end;
// a last piece without a line end is a line unless empty. A byte-order mark
// at the start is dropped; after a UTF-16 one the rest is UTF-16.
inline std::vector<std::string> referenceLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string converted;
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
    converted = utf16ToUtf8(text.substr(2), text[0] == '\xFE');
    text = converted;
  } else if (text.starts_with("\xEF\xBB\xBF")) {
    text.remove_prefix(3);
  }
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

}  // namespace fuzzutil
