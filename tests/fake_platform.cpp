#include "fake_platform.h"

#include <cerrno>

#include "platform_internal.h"

namespace fakeplatform {

namespace {

Fake* living = nullptr;

}  // namespace

void State::interrupt(const char* name) {
  if (interruption == nullptr) interruption = name;
  ++interruptions;
}

Fake::Fake() {
  if (living != nullptr) std::abort();  // two fakes would share the platform
  living = this;
}

Fake::~Fake() { living = nullptr; }

State& state() {
  if (living == nullptr) std::abort();  // a test that reaches the platform makes a Fake first
  return *living;
}

}  // namespace fakeplatform

namespace platform {

using fakeplatform::state;

namespace {

// The descriptors the fake hands out.
constexpr std::intptr_t kStdout = 1;
constexpr std::intptr_t kStderr = 2;
constexpr std::intptr_t kLogFile = 3;
constexpr std::intptr_t kFirstSample = 100;

bool isSample(std::intptr_t native) { return native >= kFirstSample; }

// Ends an input that asks for more than a fuzz run takes as an
// interruption would: the generator and the menu return at once.
void stopOverBudget() {
  state().overBudget = true;
  state().interrupt("over budget");
}

// Takes n bytes of data into a sample file.
void writeSample(const void* data, std::size_t n) {
  // Reading every byte lets AddressSanitizer check the whole range passed in.
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) state().byteSum += bytes[i];
  state().bytesWritten += static_cast<std::int64_t>(n);
  state().calls.push_back("file:" + std::to_string(n));
}

WriteStep writeConsole(const char* tag, bool fail, std::string* to, const void* data,
                       std::size_t n) {
  if (fail) return {0, ENOSPC, false};
  const std::string text(static_cast<const char*>(data), n);
  *to += text;
  state().calls.push_back(tag + text);
  return {n, 0, false};
}

WriteStep writeToSample(const void* data, std::size_t n) {
  fakeplatform::State& s = state();
  // What waits for a slow reader gives way once an interruption came.
  if (s.interruptions > 0) return {0, EINTR, true};
  if (n > static_cast<std::size_t>(fakeplatform::kByteBudget - s.bytesWritten)) {
    stopOverBudget();
    return {0, EINTR, true};
  }
  const int number = ++s.fileWrites;
  if (number == s.interruptAtWrite) {
    // Cut short partway, as a signal cuts a write to a slow reader.
    s.interrupt("SIGINT");
    n /= 2;
  } else if (s.failWrite) {
    return {0, ENOSPC, false};
  }
  writeSample(data, n);
  if (number == s.interruptAfterWrite) s.interrupt("SIGINT");
  return {n, 0, false};
}

}  // namespace

// The fake keeps nothing of a folder; lockedDir notes what it was asked for.
struct Folder {};

void FolderRelease::operator()(Folder* folder) const { delete folder; }

std::string systemMessage(SystemError error) {
  switch (error) {
    case ENOENT: return "no such file or directory";
    case EINTR: return "interrupted system call";
    case EIO: return "input/output error";
    case EBADF: return "bad file descriptor";
    case EACCES: return "permission denied";
    case ENOSPC: return "no space left on device";
    case EOPNOTSUPP: return "operation not supported";
    default: return "error " + std::to_string(error);
  }
}

int interruptionCount() { return state().interruptions; }

const std::size_t kMaxWrite = std::size_t{1} << 30;

WriteStep writeSome(std::intptr_t native, const void* data, std::size_t n, bool) {
  fakeplatform::State& s = state();
  if (s.writeLimit > 0 && n > s.writeLimit) n = s.writeLimit;
  switch (native) {
    case kStdout: return writeConsole("out:", s.failStdout, &s.out, data, n);
    case kStderr: return writeConsole("err:", s.failStderr, &s.err, data, n);
    case kLogFile: s.log.append(static_cast<const char*>(data), n); return {n, 0, false};
    default: return isSample(native) ? writeToSample(data, n) : WriteStep{0, EBADF, false};
  }
}

SystemError closeNative(std::intptr_t native) {
  return isSample(native) && state().failClose ? EIO : 0;
}

FileHandle openToAppend(const std::string&, std::string* reason) {
  if (state().logFile == fakeplatform::State::LogFile::kMissing) {
    *reason = systemMessage(ENOENT);
    return FileHandle();
  }
  return FileHandle(kLogFile);
}

bool fileInfo(const FileHandle&, FileInfo* info, std::string*) {
  using LogFile = fakeplatform::State::LogFile;
  info->regular = state().logFile != LogFile::kNotRegular;
  info->links = state().logFile == LogFile::kLinked ? 2 : 1;
  return true;
}

bool truncateFile(const FileHandle&, std::string*) {
  state().logEmptied = true;
  return true;
}

std::intptr_t standardStream(StandardStream which) {
  return which == StandardStream::kOutput ? kStdout : kStderr;
}

bool writeConsoleWindow(std::intptr_t, std::string_view, SystemError*) { return false; }

Folder* openFolder(const std::string& dir, const std::string&, FolderOpen* how) {
  state().lockedDir = dir;
  *how = FolderOpen::kWhole;
  return new Folder;
}

LockTry tryLockFolder(Folder&, SystemError* error) {
  if (state().noLocks) {
    *error = EOPNOTSUPP;
    return LockTry::kFailed;
  }
  return state().busyFolder ? LockTry::kBusy : LockTry::kTaken;
}

Result awaitFolder(Folder&) {
  if (!state().interruptWait) return {Result::kDone};
  state().interrupt("SIGINT");
  return {Result::kInterrupted};
}

Created createFile(const Folder&, const std::string&, const std::string& path, FileHandle* file,
                   std::string* err) {
  fakeplatform::State& s = state();
  // Every attempt counts: with creation failing, a huge count would go on
  // failing file after file.
  if (++s.createAttempts > fakeplatform::kFileBudget) {
    stopOverBudget();
    return Created::kInterrupted;
  }
  if (s.failCreate) {
    *err = fileFailure("open", path, systemMessage(EACCES));
    return Created::kFailed;
  }
  *file = FileHandle(kFirstSample + s.createAttempts);
  if (s.busyFile == s.createAttempts) return Created::kHeld;
  ++s.filesCreated;
  return Created::kDone;
}

Result awaitFile(const FileHandle&, const std::string&, std::string*) {
  if (state().interruptWait) {
    state().interrupt("SIGINT");
    return {Result::kInterrupted};
  }
  ++state().filesCreated;
  return {Result::kDone};
}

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

void catchInterruptions() {}

const char* interruption() { return state().interruption; }

void acknowledgeInterruption() {}

// Only main ends the process, and no program with main links this platform.
void endByInterruption() { std::abort(); }

DataBuffer allocateDataBuffer(std::size_t n) { return plainDataBuffer(n); }

bool stdoutIsTerminal() { return state().terminal; }

int terminalColumns() { return state().columns; }

Result readStdin(char*, std::size_t, std::size_t* got) {
  *got = 0;
  return {Result::kDone};
}

LocalTime localTimeNow() { return LocalTime{2024, 1, 2, 3, 4, 5, 6}; }

std::int64_t nanosSinceEpoch() { return 1704164645000006000; }

std::int64_t monotonicNanos() { return state().monotonic; }

void prepareStandardStreams() {}

void sleepMillis(int) {}

}  // namespace platform
