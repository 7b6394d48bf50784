// What the program needs from the operating system. One implementation per
// system (platform_posix.cpp, platform_windows.cpp); nothing here prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The command-line words as UTF-8, the program's name first (on Windows read
// anew as UTF-16 from the system, so that non-ASCII words arrive intact).
std::vector<std::string> commandLineArgs(int argc, char** argv);

// The user's home directory (HOME, then the password database on POSIX;
// USERPROFILE on Windows). On failure returns "" and fills err with
// "$HOME is not defined" / "%userprofile% is not defined".
std::string homeDir(std::string* err);

// The current working directory as the system spells it; "" when it cannot
// be determined.
std::string workingDir();

enum class PathStatus {
  kMissing,    // the file, the path or the network path was not found
  kDirectory,  // exists and is a directory
  kOther,      // exists and is no directory
  kUnknown,    // the query failed for another reason (access denied, ...)
};
PathStatus pathStatus(const std::string& path);

// Creates one directory; returns false when that fails (callers may ignore).
bool makeDir(const std::string& path, int mode);

struct FileHandle {
  std::intptr_t fd = -1;  // a file descriptor, or a HANDLE on Windows
  std::string path;       // as passed to createFile, for error texts
  bool valid() const { return fd != -1; }
};

// Creates or empties the file for reading and writing. On failure returns an
// invalid handle and fills err with "open <path>: <system message>"
// ("is a directory" when the path names an existing directory).
FileHandle createFile(const std::string& path, int mode, std::string* err);

// Writes all n bytes, going on after short writes. On failure returns false
// and fills err with "write <path>: <system message>".
bool writeFile(const FileHandle& file, const void* data, std::size_t n, std::string* err);

// Closes the file. On failure returns false and fills err with
// "close <path>: <system message>".
bool closeFile(FileHandle* file, std::string* err);

// Frees a buffer from allocateDataBuffer; every implementation takes it from
// the C allocator.
struct DataBufferFree {
  void operator()(std::uint8_t* p) const { std::free(p); }
};
using DataBuffer = std::unique_ptr<std::uint8_t[], DataBufferFree>;

// An uninitialised buffer of n bytes for file data, its pages left untouched
// until first written. On Linux the whole 2 MiB stretches of a large buffer
// ask for transparent huge pages: filling 10 MiB and copying it into a file
// then costs a handful of page faults and TLB misses instead of thousands.
// Throws std::bad_alloc when there is no memory.
DataBuffer allocateDataBuffer(std::size_t n);

// Unbuffered console writes: each call is one write of the whole text when
// the system allows. Failures are ignored.
void writeStdout(std::string_view text);
void writeStderr(std::string_view text);

// True when standard output is a terminal (a console on Windows), where
// someone may be watching each rewrite of a line.
bool stdoutIsTerminal();

// Reads up to n bytes of standard input (UTF-8, whatever the console).
// Returns the count, 0 at the end of input, -1 on a read error.
std::ptrdiff_t readStdin(char* buf, std::size_t n);

struct LocalTime {
  int year, month, day, hour, minute, second, microsecond;
};
LocalTime localTimeNow();

// Nanoseconds since 1970-01-01 00:00:00 UTC.
std::int64_t nanosSinceEpoch();

void sleepMillis(int ms);

}  // namespace platform
