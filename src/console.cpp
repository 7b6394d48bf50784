#include "console.h"

#include <string>

#include "platform.h"

namespace {

// Work on at least this many bytes takes long enough to fill or write that
// the progress line should show what is going on meanwhile.
constexpr std::int64_t kSlowBlockBytes = 1 << 20;

// Gathered output goes out at a line end once this much time has passed
// since the last write, or this much text is waiting.
constexpr std::int64_t kFlushNanos = 50'000'000;
constexpr std::size_t kFlushBytes = 65536;

bool immediate = false;
std::string pending;
std::string writing;  // what a flush hands to the system; kept, as pending is
std::int64_t lastFlush = 0;
void (*reportFailure)(std::string_view) = nullptr;
bool stdoutFailed = false;
bool stderrFailed = false;

// One write to a stream; its first failure is reported. The report may come
// back here (a record on standard error), so the stream counts as failed
// before it is made, and text is not looked at after it.
void writeStream(bool (*write)(std::string_view, std::string*), bool* failed,
                 std::string_view text) {
  std::string err;
  if (write(text, &err) || *failed) return;
  *failed = true;
  if (reportFailure != nullptr) reportFailure(err);
}

}  // namespace

void startConsole() {
  immediate = platform::stdoutIsTerminal();
  pending.clear();
  lastFlush = 0;
  stdoutFailed = false;
  stderrFailed = false;
}

void onConsoleFailure(void (*report)(std::string_view failure)) { reportFailure = report; }

void flushConsole() {
  if (pending.empty()) return;
  // A failure report may print too; it must find nothing left to write twice.
  writing.swap(pending);
  writeStream(platform::writeStdout, &stdoutFailed, writing);
  writing.clear();
  if (!immediate) lastFlush = platform::monotonicNanos();
}

void print(std::string_view text) {
  pending += text;
  if (immediate) {
    flushConsole();
  } else if (!text.empty() && text.back() == '\n') {
    if (pending.size() >= kFlushBytes || platform::monotonicNanos() - lastFlush >= kFlushNanos) {
      flushConsole();
    }
  }
}

void printBeforeWork(std::string_view text, std::int64_t bytes) {
  print(text);
  if (bytes >= kSlowBlockBytes) flushConsole();
}

void printNow(std::string_view text) {
  pending += text;
  flushConsole();
}

void printStderr(std::string_view text) {
  flushConsole();
  writeStream(platform::writeStderr, &stderrFailed, text);
}
