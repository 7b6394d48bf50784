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

// How one ReadConsoleW call went: what it read, or why it failed.
struct ConsoleCall {
  enum Failure {
    kNone,
    kAborted,  // ERROR_OPERATION_ABORTED: a Ctrl+C, or the handler's CancelSynchronousIo
    kGone,     // ERROR_BROKEN_PIPE: the console's input has gone
    kOther,
  };
  Failure failure = kNone;
  std::u16string_view read;  // what it read; nothing when it failed
};

struct ConsoleText {
  enum Kind { kText, kEnded, kFailed, kInterrupted };
  Kind kind = kText;
  std::string text;  // kText: WTF-8; may be empty: read again
};

// How long a call that mayBeCtrlC waits at most for the interruption: the
// 100 ms that CPython waits after ERROR_OPERATION_ABORTED.
inline constexpr int kCtrlCWaitMillis = 100;

// Whether the call may be a Ctrl+C that the handler has not counted yet: the
// console ends a read at Ctrl+C with nothing read, or aborted, and the
// handler runs on a thread of its own, maybe only later. So a call that
// brought nothing waits up to kCtrlCWaitMillis for the interruption before
// it is taken for the end of the input or a failure.
bool mayBeCtrlC(const ConsoleCall& call);

// What one call comes to. interrupted: whether an interruption has been
// counted by now (for a call that mayBeCtrlC, once the wait is over), which
// makes such a call interrupted. Otherwise its UTF-16 as UTF-8; nothing read
// ends the input, unless half a pair waits, which then goes on alone as
// typed. Ctrl+Z alone on a line (as a Windows console user ends input) and a
// console that has gone end it too; any other failure is a failure.
ConsoleText decodeConsoleRead(ConsoleDecoder* decoder, const ConsoleCall& call, bool interrupted);

// Old consoles refuse very large single writes. The length of the next piece
// of text to write: at most limit units, and never the first half of a
// surrogate pair without its second, unless the piece would be empty.
std::size_t consolePieceLength(std::u16string_view text, std::size_t limit);
