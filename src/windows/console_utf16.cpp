#include "console_utf16.h"

#include <algorithm>

#include "utf8.h"

namespace {

// Nothing read, or Ctrl+Z alone on a line.
bool endsInput(std::u16string_view read) {
  if (read.empty()) return true;
  const std::u16string_view rest = read.substr(1);
  return read[0] == 0x1A && (rest.empty() || rest == u"\r\n" || rest == u"\n");
}

}  // namespace

bool mayBeCtrlC(const ConsoleCall& call) { return call.read.empty(); }

ConsoleText decodeConsoleRead(ConsoleDecoder* decoder, const ConsoleCall& call, bool interrupted) {
  ConsoleText result;
  if (interrupted && mayBeCtrlC(call)) {
    result.kind = ConsoleText::kInterrupted;
    return result;
  }
  switch (call.failure) {
    case ConsoleCall::kNone: break;
    case ConsoleCall::kGone: result.kind = ConsoleText::kEnded; return result;
    case ConsoleCall::kAborted:
    case ConsoleCall::kOther: result.kind = ConsoleText::kFailed; return result;
  }
  const std::u16string_view read = call.read;
  if (decoder->units.waiting()) {
    // Input ended right after half a pair: it goes on alone.
    if (read.empty()) {
      decoder->units.finish(&result.text);
      return result;
    }
  } else if (endsInput(read)) {
    result.kind = ConsoleText::kEnded;
    return result;
  }
  decoder->units.decode(read, &result.text);
  return result;
}

std::size_t consolePieceLength(std::u16string_view text, std::size_t limit) {
  std::size_t len = std::min(limit, text.size());
  if (len > 1 && len < text.size() && isHighSurrogate(text[len - 1])) --len;
  return len;
}
