#include "console.h"

#include <utility>

#include "platform.h"

namespace {

// Work on at least this many bytes takes long enough to fill or write that
// the progress line should show what is going on meanwhile.
constexpr std::int64_t kSlowBlockBytes = 1 << 20;

// Gathered output goes out at a line end once this much time has passed
// since the last write, or this much text is waiting.
constexpr std::int64_t kFlushNanos = 50'000'000;
constexpr std::size_t kFlushBytes = 65536;

}  // namespace

Console::Console(FailureSink sink) : sink_(std::move(sink)) { restart(); }

void Console::restart() {
  immediate_ = platform::stdoutIsTerminal();
  pending_.clear();
  lastFlush_ = 0;
  stdoutFailed_ = false;
  stderrFailed_ = false;
}

void Console::write(bool (*writeStream)(std::string_view, std::string*), bool* failed,
                    std::string_view text) {
  std::string err;
  if (writeStream(text, &err) || *failed) return;
  *failed = true;
  if (sink_) sink_(err);
}

void Console::flush() {
  if (pending_.empty()) return;
  // A failure report may print too; it must find nothing left to write twice.
  writing_.swap(pending_);
  write(platform::writeStdout, &stdoutFailed_, writing_);
  writing_.clear();
  if (!immediate_) lastFlush_ = platform::monotonicNanos();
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

void Console::printBeforeWork(std::string_view text, std::int64_t bytes) {
  print(text);
  if (bytes >= kSlowBlockBytes) flush();
}

void Console::printNow(std::string_view text) {
  pending_ += text;
  flush();
}

void Console::printStderr(std::string_view text) {
  flush();
  write(platform::writeStderr, &stderrFailed_, text);
}
