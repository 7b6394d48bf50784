// UTF-16 to UTF-8 for text that arrives in pieces: a code unit split between
// two pieces of bytes, or a surrogate pair between two pieces of units,
// waits for its rest. Plain C++, so that the tests run on every system.
#pragma once

#include <string>
#include <string_view>

// What a surrogate without its partner becomes: U+FFFD where the text must
// be UTF-8, or its own 3-byte sequence (WTF-8) where it must come back as the
// same UTF-16 when handed to Windows again.
enum class LoneSurrogate { kReplace, kKeep };

enum class ByteOrder { kLittleEndian, kBigEndian };

class Utf16Decoder {
 public:
  explicit Utf16Decoder(LoneSurrogate rule) : rule_(rule) {}

  // Appends the characters the units complete to out; a high surrogate at
  // the end waits for the next piece.
  void decode(std::u16string_view units, std::string* out);

  // As decode, for units given as bytes in that order; an odd last byte
  // waits too.
  void decodeBytes(std::string_view bytes, ByteOrder order, std::string* out);

  // The input ended: what waits is appended, a high surrogate as the rule
  // says and then half a unit as U+FFFD, and the decoder starts afresh.
  void finish(std::string* out);

  // Whether half a pair or half a unit waits.
  bool waiting() const { return high_ != 0 || oddByte_ >= 0; }

 private:
  void take(char16_t unit, std::string* out);
  void appendLone(char16_t surrogate, std::string* out) const;

  LoneSurrogate rule_;
  char16_t high_ = 0;
  int oddByte_ = -1;
};
