#include "platform.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <locale.h>
#include <new>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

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

void writeAll(int fd, std::string_view text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace

std::vector<std::string> commandLineArgs(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::string homeDir(std::string* err) {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  const passwd* pw = getpwuid(getuid());
  if (pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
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
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    return (errno == ENOENT || errno == ENOTDIR) ? PathStatus::kMissing : PathStatus::kUnknown;
  }
  return S_ISDIR(st.st_mode) ? PathStatus::kDirectory : PathStatus::kOther;
}

bool makeDir(const std::string& path, int mode) {
  return ::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

FileHandle createFile(const std::string& path, int mode, std::string* err) {
  FileHandle file;
  file.path = path;
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *err = "open " + path + ": " + systemMessage(errno);
    return file;
  }
  file.fd = fd;
  return file;
}

bool writeFile(const FileHandle& file, const void* data, std::size_t n, std::string* err) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    // Linux moves at most about 2 GiB per call; larger buffers go on in turns.
    const std::size_t chunk =
        n < static_cast<std::size_t>(INT_MAX) ? n : static_cast<std::size_t>(INT_MAX);
    const ssize_t written = ::write(static_cast<int>(file.fd), p, chunk);
    if (written < 0) {
      if (errno == EINTR) continue;
      *err = "write " + file.path + ": " + systemMessage(errno);
      return false;
    }
    if (written == 0) {  // no progress and no error: would loop for ever
      *err = "write " + file.path + ": " + systemMessage(EIO);
      return false;
    }
    p += written;
    n -= static_cast<std::size_t>(written);
  }
  return true;
}

bool closeFile(FileHandle* file, std::string* err) {
  if (!file->valid()) return true;
  const int fd = static_cast<int>(file->fd);
  file->fd = -1;
  // After EINTR the descriptor is already released on Linux; retrying could
  // close someone else's.
  if (::close(fd) != 0 && errno != EINTR) {
    *err = "close " + file->path + ": " + systemMessage(errno);
    return false;
  }
  return true;
}

DataBuffer allocateDataBuffer(std::size_t n) {
  constexpr std::size_t hugePage = std::size_t{2} << 20;  // x86-64's
  void* p = nullptr;
  if (n >= hugePage) {
    if (posix_memalign(&p, hugePage, n) != 0) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Whole huge pages only: one the buffer ends inside would be resident in
    // full while the buffer uses part of it. Without the hint (or with huge
    // pages turned off) the buffer simply has normal pages.
    madvise(p, n / hugePage * hugePage, MADV_HUGEPAGE);
#endif
  } else {
    p = std::malloc(n > 0 ? n : 1);
    if (p == nullptr) throw std::bad_alloc();
  }
  return DataBuffer(static_cast<std::uint8_t*>(p));
}

void writeStdout(std::string_view text) { writeAll(STDOUT_FILENO, text); }

void writeStderr(std::string_view text) { writeAll(STDERR_FILENO, text); }

bool stdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

std::ptrdiff_t readStdin(char* buf, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buf, n);
    if (got < 0 && errno == EINTR) continue;
    return got;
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

void sleepMillis(int ms) {
  timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

}  // namespace platform
