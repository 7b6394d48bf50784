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

void Console::keepFailure(bool* failed, std::string err) {
  if (*failed) return;
  *failed = true;
  untaken_.push_back(std::move(err));
}

std::optional<std::string> Console::takeFailure() {
  if (untaken_.empty()) return std::nullopt;
  std::string failure = std::move(untaken_.front());
  untaken_.erase(untaken_.begin());
  return failure;
}

void Console::flush() {
  if (pending_.empty()) return;
  std::string err;
  if (!platform::writeStdout(pending_, &err)) keepFailure(&stdoutFailed_, std::move(err));
  pending_.clear();
  if (!immediate_) lastFlush_ = platform::monotonicNanos();
}

void Console::printBuffered(std::string_view text) {
  pending_ += text;
  if (immediate_) {
    flush();
  } else if (!text.empty() && text.back() == '\n') {
    if (pending_.size() >= kFlushBytes || platform::monotonicNanos() - lastFlush_ >= kFlushNanos) {
      flush();
    }
  }
}

void Console::printUnbuffered(std::string_view text) {
  pending_ += text;
  flush();
}

void Console::printStderr(std::string_view text) {
  flush();
  std::string err;
  if (!platform::writeStderr(text, &err)) keepFailure(&stderrFailed_, std::move(err));
}
