// What the program needs from the operating system, and nothing else. The
// rules every system follows are written once in platform.cpp, over each
// system's primitives (posix/platform_posix.cpp, windows/platform_windows.cpp);
// the tests and fuzz targets link an in-memory stand-in instead. Failures
// travel back to the caller as results; only the console writes below print
// anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The command-line words as UTF-8, the program's name first (on Windows read
// anew as UTF-16 from the system, so that non-ASCII words arrive intact).
std::vector<std::string> commandLineArgs(int argc, char** argv);

// The user's home directory (HOME, then the password database, then
// /etc/passwd read directly on POSIX; USERPROFILE on Windows). err must
// point to a string, which is left alone on success. On failure returns ""
// and fills err with "$HOME is not defined" / "%userprofile% is not defined".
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

// Creates one directory (POSIX: mode 0755 before the umask); false when
// that fails, which callers may ignore.
bool makeDir(const std::string& path);

// An open file: its descriptor (a HANDLE on Windows) and nothing else; the
// caller keeps the path and the count of bytes written. Closed silently when
// it goes out of scope, unless closeFile closed it first and reported how
// that went. Moved, never copied.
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

// The folder a run writes into, opened once at the start of the run and held
// until its end: each sample file is created in the folder as it was then,
// whatever is renamed, mounted or unmounted under its path meanwhile. Each
// system defines it; lockFolder makes it, and releasing it gives up its lock.
struct Folder;
struct FolderRelease {
  void operator()(Folder* folder) const;
};
using HeldFolder = std::unique_ptr<Folder, FolderRelease>;

// What a run is told when it must wait for another run that holds what it
// is about to write: begins(what) before the wait (what is the folder as
// the run names it, or a sample file's path), ends()
// once the other run has let go. An interruption ends a wait without ends().
struct WaitNotice {
  std::function<void(const std::string& what)> begins;
  std::function<void()> ends;
};

enum class FolderLock {
  kTaken,        // held until the folder is released, after a wait when
                 // another run held it (or when waiting failed: the run
                 // goes on)
  kEachFile,     // the folder can be written but not read, so it cannot be
                 // locked whole: each sample file is locked as it is created
  kNoLocks,      // its file system has no such locks; err says why
  kUnopened,     // no folder to open (missing, no search permission): the
                 // files are created by their paths, and fail one by one
  kInterrupted,  // an interruption came while waiting for another run
};

// Opens the folder dir (cleaned; "" for the working directory) for the run
// into *folder (also when it cannot be opened: its files then go by their
// paths) and takes an exclusive lock on it (Linux: an flock of the open
// folder; Windows: a named mutex of the folder's volume and file index, the
// folder held open without delete sharing so that it cannot be renamed or
// removed under it), so that two runs never write the same files at once.
// name is how the run shows the folder: a wait and a failure name it so.
// When another run holds the lock it tells notice and waits. Only kNoLocks
// fills err ("lock <name>: <system message>"). The folder keeps notice for
// the waits of its files.
FolderLock lockFolder(const std::string& dir, const std::string& name, const WaitNotice& notice,
                      HeldFolder* folder, std::string* err);

// Creates or empties the sample file name in folder for writing only; path
// is how the program shows it (the folder's text and the name). Never
// blocks on a FIFO: one that nobody reads fails at once ("no such device or
// address"); a lease or oplock held by another program is waited for. A name
// that holds a NUL byte fails with "invalid argument" and touches nothing.
// In a folder locked file by file, a file whose lock another run holds is
// emptied only once that run lets go, which the folder's notice is told. On
// failure returns an invalid handle and fills err with "open <path>: <system
// message>" ("is a directory" when it names an existing directory); an
// interruption while waiting leaves err empty.
FileHandle createFile(const Folder& folder, const std::string& name, const std::string& path,
                      std::string* err);

// Opens the run log for appending, creating it when missing, and empties it.
// A symlink as its last component is not followed, a FIFO never blocks the
// open, and anything but a regular file is refused, as is a file with
// another hard link: it is someone else's too. Nothing is emptied before
// these checks. On failure returns an invalid handle and fills err with
// "open <path>: <reason>".
FileHandle openLogFile(const std::string& path, std::string* err);

// Writes all n bytes, going on after short writes and waiting while a pipe
// is full, and adds the bytes written to *written, also on failure. An
// interruption (see interruption()) ends a write that is waiting. On
// failure returns false and fills err with "write <path>: <system message>".
bool writeFile(const FileHandle& file, std::string_view path, const void* data, std::size_t n,
               std::int64_t* written, std::string* err);

// Closes the file; on failure returns false and fills err with
// "close <path>: <system message>". The handle is invalid afterwards either
// way.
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

// Run first thing in main. Opens the null device on each of the standard
// descriptors 0, 1 and 2 that is closed, so that no file the program opens
// can become its console, and makes a console reader that goes away a
// failed write (dropped) instead of the end of the process (SIGPIPE), as it
// does a file size limit (SIGXFSZ: the write fails with "file too large").
// On Windows it turns off the system's dialog boxes for a drive without its
// disk (such an open fails like any other), and, as a missing standard
// handle already makes writes do nothing and reads end, drops a handle
// value that names nothing in the process, so that the next file opened
// cannot take its place.
void prepareStandardStreams();

// Run once at start: from here on an interruption (SIGINT, SIGTERM, SIGHUP,
// SIGXCPU for a CPU-time limit; on Windows Ctrl+C, Ctrl+Break, closing the
// console, logoff, shutdown) no longer ends the process at once. It is noted
// (interruption() names it), and a system call waiting for a file, a lock
// or the input is cut short, so that the program stops at its next safe
// point, acknowledges it (see acknowledgeInterruption), says what it leaves
// unfinished and then calls endByInterruption. A signal that was ignored
// when the program started stays ignored (nohup).
void catchInterruptions();

// The name of the interruption that came first ("SIGINT", "SIGXCPU",
// "Ctrl+C", ...), or nullptr while none has.
const char* interruption();

// Says that the program has begun to end because of the interruption: from
// now on nothing is cut short any more, so that what it writes on its way
// out (the console, the record of the unfinished file) goes out. Until
// then, on Windows, the handler keeps cutting short whatever the main
// thread waits in, which may have begun just after the interruption came;
// elsewhere a signal cuts short only what it finds waiting, and this does
// nothing.
void acknowledgeInterruption();

// Ends the process as the interruption would have ended it: on POSIX the
// signal's default action, raised again, so that the parent sees the usual
// status (130 for SIGINT, 152 for SIGXCPU in a shell); on Windows
// STATUS_CONTROL_C_EXIT.
[[noreturn]] void endByInterruption();

// Unbuffered console writes: each call is one write of the whole text when
// the system allows, waiting while a pipe is full. A console that cannot be
// written (full, gone) never stops the process: the call returns false and
// fills err with "write standard output: <system message>" (or "standard
// error"), and the caller goes on.
bool writeStdout(std::string_view text, std::string* err);
bool writeStderr(std::string_view text, std::string* err);

// True when standard output is a terminal (a console on Windows), where
// someone may be watching each rewrite of a line.
bool stdoutIsTerminal();
// The width in columns of that terminal, 0 when unknown (asked only where stdoutIsTerminal).
int terminalColumns();

// Reads up to n bytes of standard input (UTF-8, whatever the console).
// Returns the count, 0 at the end of input, -1 on a read error.
std::ptrdiff_t readStdin(char* buf, std::size_t n);

struct LocalTime {
  int year, month, day, hour, minute, second, microsecond;
};
LocalTime localTimeNow();

// Nanoseconds since 1970-01-01 00:00:00 UTC.
std::int64_t nanosSinceEpoch();

// Nanoseconds on a clock that never goes back (for measuring intervals).
std::int64_t monotonicNanos();

void sleepMillis(int ms);

}  // namespace platform
