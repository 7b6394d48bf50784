#include "platform.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <locale.h>
#include <new>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "passwd_file.h"

namespace platform {

namespace {

// strerror follows LC_MESSAGES; the program's texts use the C locale's
// wording, lower-cased at the start ("no such file or directory").
std::string systemMessage(int err) {
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  std::string msg = cLocale ? strerror_l(err, cLocale) : std::strerror(err);
  if (!msg.empty() && msg[0] >= 'A' && msg[0] <= 'Z')
    msg[0] = static_cast<char>(msg[0] - 'A' + 'a');
  return msg;
}

// Writes all n bytes to fd, going on after short writes and interruptions.
// A descriptor set non-blocking (a FIFO opened so, or a standard stream
// inherited so) is waited on while full rather than given up. Returns 0, or
// the errno of the failure.
int writeAll(int fd, const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    // Linux moves at most about 2 GiB per call; larger buffers go on in turns.
    const std::size_t chunk =
        n < static_cast<std::size_t>(INT_MAX) ? n : static_cast<std::size_t>(INT_MAX);
    const ssize_t written = ::write(fd, p, chunk);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd ready{fd, POLLOUT, 0};
        if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return errno;
        continue;
      }
      return errno;
    }
    if (written == 0) return EIO;  // no progress and no error: would loop for ever
    p += written;
    n -= static_cast<std::size_t>(written);
  }
  return 0;
}

// A C path cannot hold a NUL byte: the system would take the text before it
// for the whole path and write somewhere nobody named.
bool hasNul(const std::string& path) { return path.find('\0') != std::string::npos; }

// How every failure on a file or stream reads: "open PATH: reason".
std::string fileFailure(const char* action, const std::string& path, std::string_view reason) {
  return std::string(action).append(" ").append(path).append(": ").append(reason);
}

bool writeStream(int fd, const char* name, std::string_view text, std::string* err) {
  const int failure = writeAll(fd, text.data(), text.size());
  if (failure != 0) *err = fileFailure("write", name, systemMessage(failure));
  return failure == 0;
}

// open() retried after interruptions; -1 with errno set on failure.
int openRetrying(const std::string& path, int flags, mode_t mode) {
  if (hasNul(path)) {
    errno = EINVAL;
    return -1;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The contents of a file of a few megabytes at the most; "" when it cannot be
// read.
std::string readSmallFile(const char* path) {
  constexpr std::size_t kLimit = std::size_t{16} << 20;
  std::string text;
  const int fd = openRetrying(path, O_RDONLY | O_CLOEXEC | O_NOCTTY, 0);
  if (fd < 0) return text;
  char buf[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || text.size() > kLimit) break;
    text.append(buf, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

}  // namespace

std::vector<std::string> commandLineArgs(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::string homeDir(std::string* err) {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
#ifndef BRIMFOLD_STATIC_LIBC
  const passwd* pw = getpwuid(getuid());
  if (pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
#endif
  // The static program does not ask the password database at all: a static
  // C library can load no NSS modules but those of its own build, which the
  // system may not have. The password file itself serves all the same, and a
  // dynamic program whose modules gave no answer gets it too.
  std::string fromFile = homeFromPasswd(readSmallFile("/etc/passwd"), getuid());
  if (!fromFile.empty()) return fromFile;
  *err = "$HOME is not defined";
  return "";
}

std::string workingDir() {
  char* cwd = getcwd(nullptr, 0);
  if (!cwd) return "";
  std::string dir = cwd;
  std::free(cwd);
  return dir;
}

PathStatus pathStatus(const std::string& path) {
  if (hasNul(path)) return PathStatus::kUnknown;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    return (errno == ENOENT || errno == ENOTDIR) ? PathStatus::kMissing : PathStatus::kUnknown;
  }
  return S_ISDIR(st.st_mode) ? PathStatus::kDirectory : PathStatus::kOther;
}

bool makeDir(const std::string& path, int mode) {
  return !hasNul(path) && ::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

FileHandle createFile(const std::string& path, int mode, std::string* err) {
  // Write only and non-blocking: a FIFO in the way then fails at once
  // (ENXIO) when nobody reads it, instead of hanging the run; writeAll waits
  // whenever a reader's pipe is full. A regular file ignores O_NONBLOCK, so
  // this costs no system call.
  const int fd =
      openRetrying(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                   static_cast<mode_t>(mode));
  if (fd < 0) {
    *err = fileFailure("open", path, systemMessage(errno));
    return FileHandle();
  }
  return FileHandle(fd, path);
}

FileHandle openLogFile(const std::string& path, std::string* err) {
  // Not emptied by the open itself: only once it is known to be a regular
  // file of its own, not whatever a symlink points at.
  const int fd = openRetrying(
      path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    *err = fileFailure("open", path, systemMessage(errno));
    return FileHandle();
  }
  FileHandle file(fd, path);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    *err = fileFailure("open", path, systemMessage(errno));
    return FileHandle();
  }
  if (!S_ISREG(st.st_mode)) {
    *err = fileFailure("open", path, "not a regular file");
    return FileHandle();
  }
  // A hard link to some other file (a document) would be emptied and filled
  // with records.
  if (st.st_nlink != 1) {
    *err = fileFailure("open", path, systemMessage(EMLINK));
    return FileHandle();
  }
  if (::ftruncate(fd, 0) != 0) {
    *err = fileFailure("open", path, systemMessage(errno));
    return FileHandle();
  }
  return file;
}

bool writeFile(const FileHandle& file, const void* data, std::size_t n, std::string* err) {
  const int failure = writeAll(static_cast<int>(file.native), data, n);
  if (failure != 0) {
    *err = fileFailure("write", file.path, systemMessage(failure));
    return false;
  }
  return true;
}

FolderLock lockFolder(const std::string& dir, bool wait, FileHandle* lock) {
  const int fd = openRetrying(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return FolderLock::kUnavailable;
  FileHandle held(fd, dir);
  int result;
  do {
    result = ::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    // Anything else (EOPNOTSUPP, ENOLCK, EINVAL, ...) means this file system
    // cannot lock; the run goes on as it would without.
    const bool busy = errno == EWOULDBLOCK;
    return busy ? FolderLock::kBusy : FolderLock::kUnavailable;
  }
  *lock = std::move(held);
  return FolderLock::kTaken;
}

bool closeFile(FileHandle* file, std::string* err) {
  if (!file->valid()) return true;
  const int fd = static_cast<int>(file->native);
  file->native = -1;
  // After EINTR the descriptor is already released on Linux; retrying could
  // close someone else's.
  if (::close(fd) != 0 && errno != EINTR) {
    *err = fileFailure("close", file->path, systemMessage(errno));
    return false;
  }
  return true;
}

DataBuffer allocateDataBuffer(std::size_t n) {
  constexpr std::size_t kHugePage = std::size_t{2} << 20;  // x86-64's
  void* p = nullptr;
  if (n >= kHugePage) {
    if (posix_memalign(&p, kHugePage, n) != 0) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Whole huge pages only: one the buffer ends inside would be resident in
    // full while the buffer uses part of it. Without the hint (or with huge
    // pages turned off) the buffer simply has normal pages.
    madvise(p, n / kHugePage * kHugePage, MADV_HUGEPAGE);
#endif
  } else {
    p = std::malloc(n > 0 ? n : 1);
    if (p == nullptr) throw std::bad_alloc();
  }
  return DataBuffer(static_cast<std::uint8_t*>(p));
}

void prepareStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is the closed one, as the ones below it are
    // open by now; dup2 covers a system that thinks otherwise.
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
  ::signal(SIGPIPE, SIG_IGN);
}

bool writeStdout(std::string_view text, std::string* err) {
  return writeStream(STDOUT_FILENO, "standard output", text, err);
}

bool writeStderr(std::string_view text, std::string* err) {
  return writeStream(STDERR_FILENO, "standard error", text, err);
}

bool stdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

std::ptrdiff_t readStdin(char* buf, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buf, n);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    // Set non-blocking by another process that shares the input: nothing
    // has come yet, which is not the end. Wait for it, as writeAll does.
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd ready{STDIN_FILENO, POLLIN, 0};
      if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return -1;
      continue;
    }
    return -1;
  }
}

LocalTime localTimeNow() {
  static const bool zoneRead = (tzset(), true);
  (void)zoneRead;
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  // A record per file makes this hot with many small files. Zone offsets
  // change only on whole seconds, so the conversion holds for the second.
  static bool converted = false;
  static time_t convertedSecond;
  static tm parts;
  if (!converted || ts.tv_sec != convertedSecond) {
    localtime_r(&ts.tv_sec, &parts);
    convertedSecond = ts.tv_sec;
    converted = true;
  }
  const int microsecond = static_cast<int>(ts.tv_nsec / 1000);
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                   parts.tm_min,         parts.tm_sec,     microsecond};
}

std::int64_t nanosSinceEpoch() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::int64_t monotonicNanos() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void sleepMillis(int ms) {
  timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

}  // namespace platform
