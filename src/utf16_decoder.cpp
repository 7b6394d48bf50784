/*
 * Pairs bytes into UTF-16 units and units into characters, written out as UTF-8. Both decode calls
 * feed take one unit at a time, and the waiting halves live in the object between calls. Pieces
 * must therefore come in order, with finish after the last.
 */
#include "utf16_decoder.h"

#include "utf8.h"

void Utf16Decoder::decode(std::u16string_view units, std::string* out) {
  for (const char16_t unit : units) take(unit, out);
}

void Utf16Decoder::decodeBytes(std::string_view bytes, ByteOrder order, std::string* out) {
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (oddByte_ < 0) {
      oddByte_ = b;
      continue;
    }
    const auto first = static_cast<unsigned>(oddByte_);
    oddByte_ = -1;
    take(
        static_cast<char16_t>(order == ByteOrder::kBigEndian ? (first << 8) | b : (b << 8) | first),
        out);
  }
}

void Utf16Decoder::finish(std::string* out) {
  if (high_ != 0) appendLone(high_, out);
  if (oddByte_ >= 0) appendUtf8(U'\uFFFD', out);
  high_ = 0;
  oddByte_ = -1;
}

void Utf16Decoder::take(char16_t unit, std::string* out) {
  if (high_ != 0) {
    const char16_t high = high_;
    // Cleared before the test, since a unit that completes no pair is then handled below on its
    // own: D800 0041 gives the lone surrogate, then "A".
    high_ = 0;
    if (isLowSurrogate(unit)) {
      appendUtf8(fromSurrogates(high, unit), out);
      return;
    }
    appendLone(high, out);
  }
  if (isHighSurrogate(unit)) {
    high_ = unit;
  } else if (isLowSurrogate(unit)) {
    appendLone(unit, out);
  } else {
    appendUtf8(unit, out);
  }
}

void Utf16Decoder::appendLone(char16_t surrogate, std::string* out) const {
  appendUtf8(rule_ == LoneSurrogate::kKeep ? char32_t{surrogate} : U'\uFFFD', out);
}
