#include "fake_platform.h"

#include "platform_internal.h"

namespace fakeplatform {

State& state() {
  static State s;
  return s;
}

void reset() { state() = State{}; }

}  // namespace fakeplatform

namespace platform {

using fakeplatform::state;

namespace {

// Ends an input that asks for more than a fuzz run takes as an
// interruption would: the generator and the menu return at once.
void stopOverBudget() {
  state().overBudget = true;
  state().interruption = "over budget";
}

// Takes n bytes of data into a file, as written, and counts them in
// *written.
void writeBytes(const void* data, std::size_t n, std::int64_t* written) {
  // Reading every byte lets AddressSanitizer check the whole range passed in.
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) state().byteSum += bytes[i];
  state().bytesWritten += static_cast<std::int64_t>(n);
  *written += static_cast<std::int64_t>(n);
  state().calls.push_back("file:" + std::to_string(n));
}

}  // namespace

// Keeps whom to tell of a wait for one of its files.
struct Folder {
  WaitNotice notice;
};

void FolderRelease::operator()(Folder* folder) const { delete folder; }

std::vector<std::string> commandLineArgs(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::string homeDir(std::string* err) {
  *err = "$HOME is not defined";
  return "";
}

std::string workingDir() { return "/fuzz"; }

PathStatus pathStatus(const std::string&) { return PathStatus::kMissing; }

bool makeDir(const std::string&) { return false; }

FileHandle createFile(const Folder& folder, const std::string&, const std::string& path,
                      std::string* err) {
  if (state().filesCreated >= fakeplatform::kFileBudget) {
    stopOverBudget();
    *err = fileFailure("open", path, "interrupted system call");
    return FileHandle();
  }
  if (state().failCreate) {
    *err = fileFailure("open", path, "permission denied");
    return FileHandle();
  }
  if (state().busyFile == state().filesCreated + 1) {
    if (!waitForOtherRun(folder.notice, path, [] { return !state().interruptWait; })) {
      state().interruption = "SIGINT";
      return FileHandle();
    }
  }
  return FileHandle(++state().filesCreated);
}

FileHandle openLogFile(const std::string& path, std::string* err) {
  *err = fileFailure("open", path, "no such file or directory");
  return FileHandle();
}

bool writeFile(const FileHandle& file, std::string_view path, const void* data, std::size_t n,
               std::int64_t* written, std::string* err) {
  if (!file.valid()) {
    *err = fileFailure("write", path, "bad file descriptor");
    return false;
  }
  if (n > static_cast<std::size_t>(fakeplatform::kByteBudget - state().bytesWritten)) {
    stopOverBudget();
    *err = fileFailure("write", path, "interrupted system call");
    return false;
  }
  const int number = ++state().fileWrites;
  if (number == state().interruptAtWrite) {
    // Cut short partway, as a signal cuts a write to a slow reader: half of
    // the bytes are in.
    state().interruption = "SIGINT";
    writeBytes(data, n / 2, written);
    *err = fileFailure("write", path, "interrupted system call");
    return false;
  }
  if (state().failWrite) {
    *err = fileFailure("write", path, "no space left on device");
    return false;
  }
  writeBytes(data, n, written);
  if (number == state().interruptAfterWrite) state().interruption = "SIGINT";
  return true;
}

FolderLock lockFolder(const std::string& dir, const std::string& name, const WaitNotice& notice,
                      HeldFolder* folder, std::string* err) {
  folder->reset(new Folder{notice});
  state().lockedDir = dir;
  if (state().noLocks) {
    *err = fileFailure("lock", name, "operation not supported");
    return FolderLock::kNoLocks;
  }
  if (state().busyFolder && !waitForOtherRun(notice, name, [] { return !state().interruptWait; })) {
    state().interruption = "SIGINT";
    return FolderLock::kInterrupted;
  }
  return FolderLock::kTaken;
}

void catchInterruptions() {}

const char* interruption() { return state().interruption; }

void acknowledgeInterruption() {}

// Only main ends the process, and no program with main links this platform.
void endByInterruption() { std::abort(); }

bool closeFile(FileHandle* file, std::string_view path, std::string* err) {
  if (!file->valid()) return true;
  file->native = -1;
  if (state().failClose) {
    *err = fileFailure("close", path, "input/output error");
    return false;
  }
  return true;
}

DataBuffer allocateDataBuffer(std::size_t n) { return plainDataBuffer(n); }

namespace {

// One console write: tag names it in the list of calls, name in the error.
bool writeStream(const char* tag, const char* name, bool fail, std::string* to,
                 std::string_view text, std::string* err) {
  if (fail) {
    *err = fileFailure("write", name, "no space left on device");
    return false;
  }
  *to += text;
  state().calls.push_back(tag + std::string(text));
  return true;
}

}  // namespace

bool writeStdout(std::string_view text, std::string* err) {
  return writeStream("out:", kStdoutName, state().failStdout, &state().out, text, err);
}

bool writeStderr(std::string_view text, std::string* err) {
  return writeStream("err:", kStderrName, state().failStderr, &state().err, text, err);
}

bool stdoutIsTerminal() { return state().terminal; }

int terminalColumns() { return state().columns; }

std::ptrdiff_t readStdin(char*, std::size_t) { return 0; }

LocalTime localTimeNow() { return LocalTime{2024, 1, 2, 3, 4, 5, 6}; }

std::int64_t nanosSinceEpoch() { return 1704164645000006000; }

std::int64_t monotonicNanos() { return state().monotonic; }

void prepareStandardStreams() {}

void sleepMillis(int) {}

}  // namespace platform
