// What the implementations of the platform share and the core never sees:
// their helpers, and the primitives each system (and the tests' fake)
// defines for the rules in platform.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "platform.h"

namespace platform {

// How every failure on a file or stream reads: "open PATH: reason".
inline std::string fileFailure(std::string_view action, std::string_view path,
                               std::string_view reason) {
  std::string text;
  text.reserve(action.size() + path.size() + reason.size() + 3);
  return text.append(action).append(" ").append(path).append(": ").append(reason);
}

// A path for the system cannot hold a NUL byte: the system would take the
// text before it for the whole path and write somewhere nobody named.
inline bool hasNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// The names of the console streams in failures ("write standard output:
// ...").
inline constexpr const char* kStdoutName = "standard output";
inline constexpr const char* kStderrName = "standard error";

// Whether a write or wait that an interruption cut short gives up after
// count of them: at the first for files; at the second for the console, so
// that what was gathered still reaches a slow reader, but not one that never reads.
inline bool interruptionEndsWait(int count, bool console) { return count >= (console ? 2 : 1); }

// A data buffer from the C allocator, with no special pages; throws
// std::bad_alloc when there is no memory.
inline DataBuffer plainDataBuffer(std::size_t n) {
  void* p = std::malloc(n > 0 ? n : 1);
  if (p == nullptr) throw std::bad_alloc();
  return DataBuffer(static_cast<std::uint8_t*>(p));
}

// ---- Each system's primitives

// A system's error code: errno, or GetLastError() on Windows; 0 for none.
using SystemError = std::uint32_t;

// The system's wording for error, without a line end (POSIX: the C
// locale's, lower-cased at the start: "no such file or directory").
std::string systemMessage(SystemError error);

// How many interruptions have come since catchInterruptions.
int interruptionCount();

// The most one write call is given: what the system moves in one call.
extern const std::size_t kMaxWrite;

// What one write call did: done bytes written, and when it wrote none the
// reason (error); interrupted when an interruption cut it short, or a
// signal the program does not stop for, after which it may be made again.
struct WriteStep {
  std::size_t done = 0;
  SystemError error = 0;
  bool interrupted = false;
};

// One write of at most kMaxWrite bytes to native, waiting while a pipe set
// non-blocking is full (console: the wait is for a console stream, see
// interruptionEndsWait). Writes some bytes, or says why not: a call that
// writes nothing always fills error.
WriteStep writeSome(std::intptr_t native, const void* data, std::size_t n, bool console);

// Closes native; 0, or why closing failed (the descriptor is gone either way).
SystemError closeNative(std::intptr_t native);

// Opens path for appending, creating it when missing, without following a
// symlink as its last component, without blocking on a FIFO and without
// emptying it. On failure returns an invalid handle and fills reason
// ("is a directory" on Windows for a folder).
FileHandle openToAppend(const std::string& path, std::string* reason);

// What the log file's rule asks of an open file.
struct FileInfo {
  bool regular = false;     // a plain file of data: no device, pipe, link or folder
  std::uint64_t links = 0;  // hard links to it
};
// Fills info; on failure returns false and fills reason.
bool fileInfo(const FileHandle& file, FileInfo* info, std::string* reason);

// Empties the open file; on failure returns false and fills reason.
bool truncateFile(const FileHandle& file, std::string* reason);

enum class StandardStream { kOutput, kError };

// The stream's descriptor or handle; -1 when the process has none.
std::intptr_t standardStream(StandardStream which);

// Writes text to native when it is a console window that takes text rather
// than bytes (Windows' UTF-16 console), filling error (0 when it all went
// out). False, doing nothing, for any other stream.
bool writeConsoleWindow(std::intptr_t native, std::string_view text, SystemError* error);

// How far openFolder got: the folder open and to be locked whole, open but
// to be locked file by file, or not open at all.
enum class FolderOpen { kWhole, kEachFile, kNone };

// Opens the folder path ("." for the working directory) into a new Folder
// (never null), which keeps what createFile needs of dir.
Folder* openFolder(const std::string& dir, const std::string& path, FolderOpen* how);

enum class LockTry { kTaken, kBusy, kFailed };

// Tries the exclusive lock of a folder opened whole, without waiting;
// kFailed fills error.
LockTry tryLockFolder(Folder& folder, SystemError* error);

}  // namespace platform
