// readLine over a byte source that hands its bytes out in pieces of varying
// size: the lines are those of a plain split, whatever the pieces.
//
// Input: one byte of settings (bits 0-2: how many piece sizes follow, bit 3:
// the source ends with a failed read instead of its end), the piece sizes
// (one byte each, 255 meaning as much as asked for), then the text.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz_util.h"
#include "line_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t pieceCount = (data[0] & 7) + 1;
  const bool endsWithError = (data[0] & 8) != 0;
  if (size < 1 + pieceCount) return 0;
  std::vector<std::size_t> pieces;
  for (std::size_t k = 0; k < pieceCount; ++k) {
    const std::uint8_t b = data[1 + k];
    pieces.push_back(b == 255 ? SIZE_MAX : std::size_t{b} + 1);
  }
  const std::string_view text = fuzzutil::asText(data + 1 + pieceCount, size - 1 - pieceCount);

  struct Source {
    std::size_t pos = 0;
    std::size_t calls = 0;
    std::size_t callsAfterEnd = 0;
    bool endSent = false;
  };
  auto source = std::make_shared<Source>();
  LineReader reader;
  reader.read = [text, pieces, endsWithError, source](char* buf, std::size_t n, std::size_t* got) {
    if (source->endSent) ++source->callsAfterEnd;
    const std::size_t piece = pieces[source->calls++ % pieces.size()];
    *got = std::min({n, piece, text.size() - source->pos});
    if (*got == 0) {
      source->endSent = true;
      return platform::Result{endsWithError ? platform::Result::kFailed : platform::Result::kDone};
    }
    std::memcpy(buf, text.data() + source->pos, *got);
    source->pos += *got;
    return platform::Result{platform::Result::kDone};
  };

  std::vector<std::string> lines;
  std::string line;
  while (readLine(&reader, &line)) {
    FUZZ_CHECK(line.find('\n') == std::string::npos, fuzzutil::shown(line));
    lines.push_back(line);
  }
  FUZZ_CHECK(lines == fuzzutil::referenceLines(text), fuzzutil::shown(text));
  // Once ended the reader stays ended and leaves the source alone.
  FUZZ_CHECK(!readLine(&reader, &line), fuzzutil::shown(text));
  FUZZ_CHECK(source->callsAfterEnd == 0, fuzzutil::shown(text));
  return 0;
}
