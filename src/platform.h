// What the program needs from the operating system, and nothing else. The
// rules every system follows are in platform.cpp, over each system's
// primitives (platform_internal.h). The seam answers and never calls back:
// failures and interruptions come back in results, and nothing here prints
// but the console writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How a call that an interruption can cut short ended. True only when done,
// for a caller to whom an interruption is one more failure.
struct [[nodiscard]] Result {
  enum Kind { kDone, kFailed, kInterrupted };
  Kind kind;
  explicit operator bool() const { return kind == kDone; }
};

// The command-line words as UTF-8, the program's name first.
std::vector<std::string> commandLineArgs(int argc, char** argv);

// The user's home directory (POSIX: HOME, the password database, then
// /etc/passwd; Windows: USERPROFILE). On failure returns "" and fills err
// with "$HOME is not defined" / "%userprofile% is not defined".
std::string homeDir(std::string* err);

// The working directory as the system spells it; "" when unknown.
std::string workingDir();

enum class PathStatus {
  kMissing,    // the file, the path or the network path was not found
  kDirectory,  // exists and is a directory
  kOther,      // exists and is no directory
  kUnknown,    // the query failed for another reason (access denied, ...)
};
PathStatus pathStatus(const std::string& path);

// Creates one directory (POSIX: mode 0755 before the umask); false on failure.
bool makeDir(const std::string& path);

// An open file: its descriptor (a HANDLE on Windows) and nothing else. Closed
// silently when it goes out of scope, unless closeFile closed it first.
struct FileHandle {
  std::intptr_t native = -1;  // a file descriptor, or a HANDLE on Windows

  FileHandle() = default;
  explicit FileHandle(std::intptr_t openNative) : native(openNative) {}
  FileHandle(FileHandle&& other) noexcept : native(other.native) { other.native = -1; }
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  bool valid() const { return native != -1; }
};

// The folder a run writes into, opened once and held to the end of the run,
// so that its files go into the folder as it was at the start; releasing it
// gives up its lock. Each system defines it.
struct Folder;
struct FolderRelease {
  void operator()(Folder* folder) const;
};
using HeldFolder = std::unique_ptr<Folder, FolderRelease>;

enum class FolderLock {
  kTaken,     // held until the folder is released
  kHeld,      // another run holds it: awaitFolder waits for it
  kEachFile,  // can be written but not read: each file is locked as it is created
  kNoLocks,   // its file system has no such locks; err says why
  kUnopened,  // cannot be opened: the files go by their paths and fail one by one
};

// Opens the folder dir ("" for the working directory) into *folder, also
// when it cannot be opened, and tries its exclusive lock without waiting
// (Linux: flock; Windows: a mutex named by its volume and file index, the
// folder held without delete sharing). Only kNoLocks fills err, with
// "lock <name>: <system message>".
FolderLock lockFolder(const std::string& dir, const std::string& name, HeldFolder* folder,
                      std::string* err);

// Waits for the lock that lockFolder found held: done once taken (also when
// waiting failed, and the run goes on without it), or interrupted.
Result awaitFolder(Folder& folder);

enum class Created {
  kDone,         // open for writing and empty
  kHeld,         // open, but another run holds it: awaitFile empties it once that run is done
  kFailed,       // err says why
  kInterrupted,  // nothing was emptied
};

// Creates or empties the sample file name in folder for writing only; path
// is how it is shown. Never blocks on a FIFO that nobody reads; waits for a
// lease or oplock of another program. Fills err with "open <path>: <system
// message>" ("is a directory" for a directory).
Created createFile(const Folder& folder, const std::string& name, const std::string& path,
                   FileHandle* file, std::string* err);

// Waits for the run that holds file (kHeld) and empties the file; a failure
// fills err as createFile does.
Result awaitFile(const FileHandle& file, const std::string& path, std::string* err);

// Opens the run log for appending, creating it when missing, and empties it,
// but only when it is a regular file with no other hard link; a final
// symlink is not followed and a FIFO never blocks. Fills err with
// "open <path>: <reason>".
FileHandle openLogFile(const std::string& path, std::string* err);

// Writes all n bytes, waiting while a pipe is full, and adds those written
// to *written, also when it fails ("write <path>: <system message>" in err)
// or is interrupted (err then says so too).
Result writeFile(const FileHandle& file, std::string_view path, const void* data, std::size_t n,
                 std::int64_t* written, std::string* err);

// Closes the file, which is invalid afterwards either way; on failure fills
// err with "close <path>: <system message>".
bool closeFile(FileHandle* file, std::string_view path, std::string* err);

inline FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    std::string ignored;  // dropping an open file: nobody asked how it went
    closeFile(this, {}, &ignored);
    native = other.native;
    other.native = -1;
  }
  return *this;
}

inline FileHandle::~FileHandle() {
  if (valid()) {
    std::string ignored;
    closeFile(this, {}, &ignored);
  }
}

struct DataBufferFree {
  void operator()(std::uint8_t* p) const { std::free(p); }
};
using DataBuffer = std::unique_ptr<std::uint8_t[], DataBufferFree>;

// An uninitialised buffer of n bytes for file data, untouched until written
// (Linux: huge pages for its whole 2 MiB stretches). Throws std::bad_alloc.
DataBuffer allocateDataBuffer(std::size_t n);

// Run first in main: a closed standard descriptor gets the null device, a
// gone console reader or a file size limit fails a write instead of ending
// the process, and (Windows) a drive without its disk fails without a dialog.
void prepareStandardStreams();

// Run once at start: from then on an interruption (SIGINT, SIGTERM, SIGHUP,
// SIGXCPU; Windows: Ctrl+C, Ctrl+Break, the console closing, logoff,
// shutdown) is noted instead of ending the process, and cuts short a call
// waiting for a file, a lock or the input. A signal ignored at start stays so.
// A CPU-time limit whose soft and hard limits are one (a shell's plain
// ulimit -t) has its soft limit lowered a second, so that SIGXCPU comes first.
void catchInterruptions();

// The name of the first interruption ("SIGINT", "Ctrl+C", ...), or nullptr.
const char* interruption();

// The program has begun to end because of the interruption: nothing is cut
// short from now on, so that its last writes go out.
void acknowledgeInterruption();

// Ends the process as the interruption would have (POSIX: the signal raised
// again with its default action; Windows: STATUS_CONTROL_C_EXIT).
[[noreturn]] void endByInterruption();

// One write of the whole text where the system allows. A console that cannot
// be written, or whose wait a second interruption ends, returns false and
// fills err with "write standard output: <system message>" (or "standard
// error"); the caller goes on.
bool writeStdout(std::string_view text, std::string* err);
bool writeStderr(std::string_view text, std::string* err);

// True when standard output is a terminal (a console on Windows).
bool stdoutIsTerminal();
// The width in columns of that terminal, 0 when unknown (asked only where stdoutIsTerminal).
int terminalColumns();

// Reads up to n bytes of standard input (UTF-8, whatever the console) into
// buf; done with *got 0 at its end.
Result readStdin(char* buf, std::size_t n, std::size_t* got);

struct LocalTime {
  int year, month, day, hour, minute, second, microsecond;
};
LocalTime localTimeNow();

// Nanoseconds since 1970-01-01 00:00:00 UTC.
std::int64_t nanosSinceEpoch();

// Nanoseconds on a clock that never goes back.
std::int64_t monotonicNanos();

// Pauses; an interruption ends the pause.
void sleepMillis(int ms);

}  // namespace platform
