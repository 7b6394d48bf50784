#include "console.h"

#include <utility>

#include "platform.h"

namespace {

// Gathered output goes out at a line end once this much time has passed
// since the last write, or this much text is waiting.
constexpr std::int64_t kFlushNanos = 50'000'000;
constexpr std::size_t kFlushBytes = 65536;

}  // namespace

Console::Console() : immediate_(platform::stdoutIsTerminal()) {}

void Console::setFailureSink(FailureSink sink) { sink_ = std::move(sink); }

void Console::report(bool* failed, const std::string& err) {
  if (*failed) return;
  *failed = true;
  if (sink_) sink_(err);
}

void Console::flush() {
  if (pending_.empty()) return;
  std::string err;
  const bool written = platform::writeStdout(pending_, &err);
  // Done with the text before the sink hears of a failure: what it prints
  // finds nothing gathered.
  pending_.clear();
  if (!immediate_) lastFlush_ = platform::monotonicNanos();
  if (!written) report(&stdoutFailed_, err);
}

void Console::print(std::string_view text) {
  pending_ += text;
  if (immediate_) {
    flush();
  } else if (!text.empty() && text.back() == '\n') {
    if (pending_.size() >= kFlushBytes || platform::monotonicNanos() - lastFlush_ >= kFlushNanos) {
      flush();
    }
  }
}

void Console::printNow(std::string_view text) {
  pending_ += text;
  flush();
}

void Console::printStderr(std::string_view text) {
  flush();
  std::string err;
  if (!platform::writeStderr(text, &err)) report(&stderrFailed_, err);
}
