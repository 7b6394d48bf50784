#include "wtf8.h"

#include "utf16_decoder.h"
#include "utf8.h"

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
    const Decoded d = decodeOne(text, Surrogates::kAccepted);
    text.remove_prefix(d.length);
    if (!d.valid || (afterHighSequence && isLowSurrogate(d.codePoint))) {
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
    afterHighSequence = isHighSurrogate(d.codePoint);
  }
  return true;
}

}  // namespace

std::string utf16ToWtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  Utf16Decoder decoder(LoneSurrogate::kKeep);
  decoder.decode(text, &out);
  decoder.finish(&out);
  return out;
}

bool wtf8ToUtf16(std::string_view text, std::u16string* out) { return decode(text, out, true); }

std::u16string wtf8ToUtf16Lossy(std::string_view text) {
  std::u16string out;
  decode(text, &out, false);
  return out;
}
