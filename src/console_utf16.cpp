/*
 * Turns UTF-16 console reads into WTF-8 and picks lengths to cut text at; a high surrogate ending
 * one read waits in the decoder for the next.
 */
#include "console_utf16.h"

#include <algorithm>

#include "utf8.h"
#include "wtf8.h"

ConsoleText decodeConsoleRead(ConsoleDecoder* decoder, std::u16string_view read) {
  ConsoleText result;
  std::u16string units;
  if (decoder->loneHigh != 0) {
    units += decoder->loneHigh;
    decoder->loneHigh = 0;
    // Input ended right after half a pair: it goes on alone.
    if (read.empty()) {
      result.text = utf16ToWtf8(units);
      return result;
    }
  } else {
    if (read.empty()) {
      result.ended = true;
      return result;
    }
    // Ctrl+Z followed by other text is kept as input.
    if (read[0] == 0x1A) {
      const std::u16string_view rest = read.substr(1);
      if (rest.empty() || rest == u"\r\n" || rest == u"\n") {
        result.ended = true;
        return result;
      }
    }
  }
  units += read;
  // A read of one high surrogate gives empty text without setting ended.
  if (isHighSurrogate(units.back())) {
    decoder->loneHigh = units.back();
    units.pop_back();
  }
  result.text = utf16ToWtf8(units);
  return result;
}

std::size_t consolePieceLength(std::u16string_view text, std::size_t limit) {
  std::size_t len = std::min(limit, text.size());
  // With limit 4 and a pair at indices 3 and 4, gives 3; a length of 1 is never cut to 0.
  if (len > 1 && len < text.size() && isHighSurrogate(text[len - 1])) --len;
  return len;
}
