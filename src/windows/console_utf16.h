// The Windows console's side of the text: it reads and writes UTF-16, and
// these turn what one read hands over into the program's UTF-8, and cut what
// the program writes into pieces the console takes. Plain C++, so that the
// tests run on every system.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "utf16_decoder.h"

// What carries over from one console read to the next: a high surrogate that
// ended a read waits for its partner from the next.
struct ConsoleDecoder {
  Utf16Decoder units{LoneSurrogate::kKeep};
};

struct ConsoleText {
  bool ended = false;  // the read ends the input (nothing read, or Ctrl+Z)
  std::string text;    // WTF-8; may be empty when not ended: read again
};

// One read's UTF-16 as UTF-8. An empty read ends the input, unless half a
// pair waits, which then goes on alone as typed. Ctrl+Z alone on a line (as
// a Windows console user ends input) ends it too.
ConsoleText decodeConsoleRead(ConsoleDecoder* decoder, std::u16string_view read);

// Old consoles refuse very large single writes. The length of the next piece
// of text to write: at most limit units, and never the first half of a
// surrogate pair without its second, unless the piece would be empty.
std::size_t consolePieceLength(std::u16string_view text, std::size_t limit);
