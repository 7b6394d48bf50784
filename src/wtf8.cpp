#include "wtf8.h"

namespace {

bool isHigh(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Decodes the sequence at the start of text (not empty). The ranges of the
// second byte are UTF-8's, except that after ED the surrogates' A0..BF are
// allowed too.
}  // namespace

Decoded decodeOne(std::string_view text) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  char32_t value;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {0, 1, false};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= text.size() || byte(i) < low || byte(i) > high) return {0, i, false};
    value = (value << 6) | (byte(i) & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return {value, length, true};
}

namespace {

void appendUtf16(char32_t c, std::u16string* out) {
  if (c < 0x10000) {
    *out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    *out += static_cast<char16_t>(0xD800 + (c >> 10));
    *out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

// Returns false at the first ill-formed part when strict; otherwise puts
// U+FFFD in its place and goes on.
bool decode(std::string_view text, std::u16string* out, bool strict) {
  out->clear();
  out->reserve(text.size());
  bool afterHighSequence = false;
  while (!text.empty()) {
    const Decoded d = decodeOne(text);
    text.remove_prefix(d.length);
    if (!d.valid || (afterHighSequence && isLow(d.codePoint))) {
      if (strict) return false;
      if (d.valid) {
        // The two halves are a pair after all; written apart they were
        // still meant as this character.
        *out += static_cast<char16_t>(d.codePoint);
        afterHighSequence = false;
        continue;
      }
      *out += u'\uFFFD';
      afterHighSequence = false;
      continue;
    }
    appendUtf16(d.codePoint, out);
    afterHighSequence = isHigh(d.codePoint);
  }
  return true;
}

}  // namespace

std::string utf16ToWtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (isHigh(c) && i + 1 < text.size() && isLow(text[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool wtf8ToUtf16(std::string_view text, std::u16string* out) { return decode(text, out, true); }

std::u16string wtf8ToUtf16Lossy(std::string_view text) {
  std::u16string out;
  decode(text, &out, false);
  return out;
}
