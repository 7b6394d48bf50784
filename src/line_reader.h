// Lines from standard input (or any byte source): bounded in length, in
// UTF-8 whatever byte-order mark the input starts with, until its end.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform.h"
#include "utf16_decoder.h"

// The longest line handed out; the rest of a longer line is read and
// dropped, so that memory stays bounded whatever arrives.
inline constexpr std::size_t kMaxLine = std::size_t{1} << 20;

// Reads lines from a byte source (standard input by default).
class LineReader {
 public:
  // Reads up to n bytes into buf as platform::readStdin does: done with the
  // count in *got, 0 at the end of the input; failed, or interrupted.
  std::function<platform::Result(char* buf, std::size_t n, std::size_t* got)> read;
  std::string pending;  // UTF-8 text read; that from start_ on not yet handed out

 private:
  // How the bytes of the input are read, known once its start has been seen.
  enum class Encoding { kUnknown, kUtf8, kUtf16Le, kUtf16Be };

  friend platform::Result readLine(LineReader* reader, std::string* line);
  bool readMore();
  void appendInput(std::string_view bytes);
  void readByteOrderMark();

  std::size_t start_ = 0;
  bool ended_ = false;        // the source has nothing more to give
  bool interrupted_ = false;  // and that because an interruption cut a read short
  Encoding encoding_ = Encoding::kUnknown;
  Utf16Decoder utf16_{LoneSurrogate::kReplace};
};

// Yields the next line without "\n" and a "\r" right before it; a last line
// without a line end counts, unless an interruption ended the input: that
// line was still being typed, and it is dropped. A line longer than kMaxLine
// bytes yields its first kMaxLine bytes. A byte-order mark at the very start
// of the input says how it is read: UTF-8's (editors on Windows save one) is
// skipped; after UTF-16's (FF FE little-endian, FE FF big-endian: PowerShell
// 5 and Notepad's "Unicode") the whole input is read as UTF-16 in that byte
// order and handed out as UTF-8, with U+FFFD for a lone surrogate or an odd
// last byte; the length limit applies to the UTF-8 text. Without a mark the
// bytes are handed out as they are. Done with a line; once no further line
// can be read, failed (the input has ended, or could not be read) or
// interrupted, and so again on every later call.
platform::Result readLine(LineReader* reader, std::string* line);
