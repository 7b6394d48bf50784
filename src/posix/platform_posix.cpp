// The POSIX system's side of the platform: its primitives for the rules in
// platform.cpp, and the calls that only it makes (Linux's flock, openat,
// ppoll, the password file).
#include "platform.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <locale.h>
#include <new>
#include <poll.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "passwd_file.h"
#include "platform_internal.h"

namespace platform {

// The folder of a run: its descriptor (-1 when it could not be opened, and
// the files go by their paths), and whether its files are locked one by one.
struct Folder {
  int fd = -1;
  bool lockEachFile = false;

  ~Folder() {
    if (fd >= 0) ::close(fd);
  }
};

namespace {

// The interruption that came: its signal number, and how many came. Set by
// the handler alone; the main flow reads them.
volatile std::sig_atomic_t caughtSignal = 0;
volatile std::sig_atomic_t caughtCount = 0;

void noteInterruption(int signal) {
  if (caughtSignal == 0) caughtSignal = signal;
  caughtCount = caughtCount + 1;
}

constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP, SIGXCPU};

// Set by SIGWINCH, and at first: the terminal's width is to be asked anew.
volatile std::sig_atomic_t resized = 1;

void noteResize(int) { resized = 1; }

// Has SIGWINCH noted from now on; false when it cannot be.
bool watchResizes() {
  struct sigaction action {};
  action.sa_handler = noteResize;
  sigemptyset(&action.sa_mask);
  // A resize is no interruption: whatever the program waits for, it goes
  // on waiting.
  action.sa_flags = SA_RESTART;
  return ::sigaction(SIGWINCH, &action, nullptr) == 0;
}

// Where the soft CPU-time limit is the hard one (a shell's plain "ulimit
// -t N" sets both), the kernel's SIGXCPU and its SIGKILL would come
// together, and the run would end without a word. A soft limit a second
// below the hard one makes SIGXCPU an interruption like the others, with a
// second to stop in. A hard limit of one second leaves no such second: a
// soft limit of 0 would be reached at once.
void warnBeforeCpuLimit() {
  rlimit cpu{};
  if (::getrlimit(RLIMIT_CPU, &cpu) != 0 || cpu.rlim_max == RLIM_INFINITY ||
      cpu.rlim_cur != cpu.rlim_max || cpu.rlim_max < 2) {
    return;
  }
  cpu.rlim_cur = cpu.rlim_max - 1;
  ::setrlimit(RLIMIT_CPU, &cpu);
}

// True when a call that came back with EINTR is to give up.
bool givesUp(bool console) { return interruptionEndsWait(caughtCount, console); }

// Makes a system call again while it fails with EINTR before any
// interruption came (a stop and continue can cause one), as fmt's FMT_RETRY
// does. After an interruption EINTR is the caller's: what waited gives way.
template <typename Call>
auto retried(Call call) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR || givesUp(false)) return result;
  }
}

// Waits until fd is ready for events (fd -1: for timeoutMs milliseconds)
// or an interruption comes (EINTR). The signals are held back up to the
// wait itself, so that one that comes just before it cannot be missed.
// Returns 0 or the errno.
int awaitReady(int fd, short events, int timeoutMs, bool console) {
  sigset_t held;
  sigset_t before;
  sigemptyset(&held);
  for (const int signal : kInterruptions) sigaddset(&held, signal);
  pthread_sigmask(SIG_BLOCK, &held, &before);
  int failure = 0;
  if (givesUp(console)) {
    failure = EINTR;
  } else {
    pollfd ready{fd, events, 0};
    const timespec timeout{timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1000000};
    const int interruptions = caughtCount;
    int polled;
    // A resize of the terminal (SIGWINCH) cuts ppoll short too, which
    // SA_RESTART never restarts: that is no interruption, and a wait for
    // the descriptor goes on. A timed wait just ends early.
    do {
      polled = ::ppoll(&ready, fd >= 0 ? 1 : 0, timeoutMs >= 0 ? &timeout : nullptr, &before);
    } while (polled < 0 && errno == EINTR && caughtCount == interruptions && timeoutMs < 0);
    if (polled < 0) failure = errno;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return failure == EINTR && !givesUp(console) ? 0 : failure;
}

// Takes the exclusive flock of fd, waiting while another process holds it.
// flock itself cannot be woken reliably by a signal that came just before
// it, so the lock is tried again every 20 ms instead. Returns 0, EINTR for
// an interruption, or the errno of a file system without such locks.
int awaitLock(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EWOULDBLOCK && errno != EINTR) return errno;
    const int failure = awaitReady(-1, 0, 20, false);
    if (failure != 0) return failure;
  }
}

// open() retried after interruptions; -1 with errno set on failure.
int openRetrying(const std::string& path, int flags, mode_t mode) {
  if (hasNul(path)) {
    errno = EINVAL;
    return -1;
  }
  return retried([&] { return ::open(path.c_str(), flags, mode); });
}

// Empties a sample file once its lock is held; on failure fills err with
// "open <path>: <system message>". A FIFO or a device cannot be emptied
// (EINVAL), nor needs to be.
Result emptyLocked(int fd, const std::string& path, std::string* err) {
  if (::ftruncate(fd, 0) == 0 || errno == EINVAL) return {Result::kDone};
  *err = fileFailure("open", path, systemMessage(errno));
  return {Result::kFailed};
}

// Opens the directory path with flags (O_RDONLY or O_PATH); -1 with errno
// set on failure. A path too long for one system call (a working directory
// deeper than PATH_MAX) is opened a piece at a time.
int openDirectory(const std::string& path, int flags) {
  flags |= O_DIRECTORY | O_CLOEXEC;
  const int fd = openRetrying(path, flags, 0);
  if (fd >= 0 || errno != ENAMETOOLONG) return fd;
  constexpr std::size_t kPiece = 2048;  // well below PATH_MAX
  int at = AT_FDCWD;
  std::size_t start = 0;
  if (path[0] == '/') {
    at = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (at < 0) return -1;
    start = 1;
  }
  for (;;) {
    // A piece never starts with "/", which would make it a path of its own.
    while (start < path.size() && path[start] == '/') ++start;
    // The longest run of whole names that fits in a piece.
    std::size_t end = path.size();
    if (end - start > kPiece) {
      end = path.rfind('/', start + kPiece);
      if (end == std::string::npos || end <= start) end = path.find('/', start);
    }
    const bool last = end >= path.size() || path.find_first_not_of('/', end) == std::string::npos;
    const std::string piece = path.substr(start, end - start);
    const int next = retried([&] {
      return ::openat(at, piece.c_str(), last ? flags : O_PATH | O_DIRECTORY | O_CLOEXEC);
    });
    const int failure = errno;
    if (at != AT_FDCWD) ::close(at);
    if (next < 0 || last) {
      errno = failure;
      return next;
    }
    at = next;
    start = end + 1;
  }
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
    const ssize_t got = retried([&] { return ::read(fd, buf, sizeof buf); });
    if (got <= 0 || text.size() > kLimit) break;
    text.append(buf, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

}  // namespace

std::string systemMessage(SystemError error) {
  // strerror follows LC_MESSAGES; the program's texts use the C locale's
  // wording.
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  const int code = static_cast<int>(error);
  std::string msg = cLocale ? strerror_l(code, cLocale) : std::strerror(code);
  if (!msg.empty() && msg[0] >= 'A' && msg[0] <= 'Z')
    msg[0] = static_cast<char>(msg[0] - 'A' + 'a');
  return msg;
}

int interruptionCount() { return caughtCount; }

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

bool makeDir(const std::string& path) { return !hasNul(path) && ::mkdir(path.c_str(), 0755) == 0; }

Created createFile(const Folder& folder, const std::string& name, const std::string& path,
                   FileHandle* file, std::string* err) {
  // Write only and non-blocking: a FIFO in the way then fails at once
  // (ENXIO) when nobody reads it, instead of hanging the run; writeSome waits
  // whenever a reader's pipe is full. A regular file ignores O_NONBLOCK, so
  // this costs no system call. In a folder locked file by file the file is
  // emptied only once its lock is held: another run may be writing it.
  int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (!folder.lockEachFile) flags |= O_TRUNC;
  // Relative to the folder opened at the start; by its path only when there
  // was none to open, and then the open fails as it should.
  const bool inFolder = folder.fd >= 0;
  const int at = inFolder ? folder.fd : AT_FDCWD;
  const std::string& where = inFolder ? name : path;
  if (hasNul(where)) {
    *err = fileFailure("open", path, systemMessage(EINVAL));
    return Created::kFailed;
  }
  int fd;
  for (;;) {
    fd = retried([&] { return ::openat(at, where.c_str(), flags, 0666); });
    // A lease (an oplock of Samba, a delegation of NFS) held by another
    // program: the non-blocking open has asked it to let go and fails
    // meanwhile. Waiting here, instead of a blocking open, keeps a FIFO
    // put in the file's place from holding the run.
    if (fd < 0 && errno == EWOULDBLOCK && !givesUp(false)) {
      sleepMillis(10);
      continue;
    }
    break;
  }
  if (fd < 0) {
    if ((errno == EINTR || errno == EWOULDBLOCK) && givesUp(false)) return Created::kInterrupted;
    *err = fileFailure("open", path, systemMessage(errno));
    return Created::kFailed;
  }
  *file = FileHandle(fd);
  if (!folder.lockEachFile) return Created::kDone;
  // Another run writing the file: awaitFile empties it once that run lets
  // go. Otherwise it is locked now, or on a file system without such locks,
  // where nothing more can be done than to go on.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return Created::kHeld;
  if (emptyLocked(fd, path, err)) return Created::kDone;
  *file = FileHandle();
  return Created::kFailed;
}

Result awaitFile(const FileHandle& file, const std::string& path, std::string* err) {
  const int fd = static_cast<int>(file.native);
  if (awaitLock(fd) == EINTR) return {Result::kInterrupted};
  return emptyLocked(fd, path, err);
}

FileHandle openToAppend(const std::string& path, std::string* reason) {
  const int fd = openRetrying(
      path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) *reason = systemMessage(errno);
  return FileHandle(fd);
}

bool fileInfo(const FileHandle& file, FileInfo* info, std::string* reason) {
  struct stat st;
  if (::fstat(static_cast<int>(file.native), &st) != 0) {
    *reason = systemMessage(errno);
    return false;
  }
  info->regular = S_ISREG(st.st_mode);
  info->links = st.st_nlink;
  return true;
}

bool truncateFile(const FileHandle& file, std::string* reason) {
  if (::ftruncate(static_cast<int>(file.native), 0) == 0) return true;
  *reason = systemMessage(errno);
  return false;
}

const std::size_t kMaxWrite = INT_MAX;  // Linux moves at most about 2 GiB per call

WriteStep writeSome(std::intptr_t native, const void* data, std::size_t n, bool console) {
  const int fd = static_cast<int>(native);
  for (;;) {
    const ssize_t done = ::write(fd, data, n);
    if (done > 0) return {static_cast<std::size_t>(done), 0, false};
    if (done == 0) return {0, EIO, false};  // no progress and no error: would loop for ever
    if (errno == EINTR) return {0, EINTR, true};
    if (errno != EAGAIN && errno != EWOULDBLOCK) return {0, static_cast<SystemError>(errno), false};
    // A descriptor set non-blocking (a FIFO opened so, or a standard stream
    // inherited so) is waited on while full rather than given up.
    const int failure = awaitReady(fd, POLLOUT, -1, console);
    if (failure != 0) return {0, static_cast<SystemError>(failure), failure == EINTR};
  }
}

SystemError closeNative(std::intptr_t native) {
  // After EINTR the descriptor is already released on Linux; retrying could
  // close someone else's.
  if (::close(static_cast<int>(native)) != 0 && errno != EINTR) {
    return static_cast<SystemError>(errno);
  }
  return 0;
}

std::intptr_t standardStream(StandardStream which) {
  return which == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO;
}

bool writeConsoleWindow(std::intptr_t, std::string_view, SystemError*) {
  return false;  // a terminal takes the bytes as they are
}

Folder* openFolder(const std::string&, const std::string& path, FolderOpen* how) {
  auto* folder = new Folder;
  // Read access, which flock needs on some systems (NFS), fails on a folder
  // that may be written but not listed (a drop box, mode 0333): it is still
  // the run's folder, held as a path, and its files are locked one by one.
  folder->fd = openDirectory(path, O_RDONLY);
  if (folder->fd < 0 && errno == EACCES) {
    folder->fd = openDirectory(path, O_PATH);
    folder->lockEachFile = folder->fd >= 0;
  }
  *how = folder->fd < 0 ? FolderOpen::kNone
                        : (folder->lockEachFile ? FolderOpen::kEachFile : FolderOpen::kWhole);
  return folder;
}

LockTry tryLockFolder(Folder& folder, SystemError* error) {
  if (::flock(folder.fd, LOCK_EX | LOCK_NB) == 0) return LockTry::kTaken;
  if (errno == EWOULDBLOCK) return LockTry::kBusy;
  *error = static_cast<SystemError>(errno);
  return LockTry::kFailed;
}

Result awaitFolder(Folder& folder) {
  return {awaitLock(folder.fd) == EINTR ? Result::kInterrupted : Result::kDone};
}

void FolderRelease::operator()(Folder* folder) const { delete folder; }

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
    return plainDataBuffer(n);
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
  ::signal(SIGXFSZ, SIG_IGN);
}

void catchInterruptions() {
  for (const int signal : kInterruptions) {
    struct sigaction action {};
    if (::sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) continue;
    action = {};
    action.sa_handler = noteInterruption;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a call waiting for a file, a lock or the input comes
    // back with EINTR, and the program stops at its next safe point.
    action.sa_flags = 0;
    if (::sigaction(signal, &action, nullptr) == 0 && signal == SIGXCPU) warnBeforeCpuLimit();
  }
}

const char* interruption() {
  switch (caughtSignal) {
    case 0: return nullptr;
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGXCPU: return "SIGXCPU";
    default: return "a signal";
  }
}

void acknowledgeInterruption() {}

void endByInterruption() {
  const int signal = caughtSignal != 0 ? static_cast<int>(caughtSignal) : SIGTERM;
  ::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  // Only a signal that a parent made blocked and that raise cannot deliver
  // gets here.
  std::_Exit(128 + signal);
}

bool stdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

int terminalColumns() {
  // The system is asked at the first question and after each resize, not
  // at every rewrite of a line; resizes are watched from the first
  // question on (and where they cannot be, the width is asked once).
  static const bool watching = watchResizes();
  static int columns = 0;
  (void)watching;
  if (resized == 0) return columns;
  // Taken back before the question, so that a resize during it is asked
  // for again.
  resized = 0;
  winsize size{};
  columns = ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
  return columns;
}

Result readStdin(char* buf, std::size_t n, std::size_t* got) {
  for (;;) {
    // Waiting in poll rather than in read, so that an interruption that
    // comes just before the wait still ends it.
    const int waited = awaitReady(STDIN_FILENO, POLLIN, -1, false);
    if (waited == EINTR) return {Result::kInterrupted};
    const ssize_t read = retried([&] { return ::read(STDIN_FILENO, buf, n); });
    // An end that comes with an interruption is its doing: Ctrl+C in a
    // terminal ends the program writing into the pipe too, and its end may
    // be seen before the signal. A line half-typed before it is no answer.
    if (read == 0 && caughtCount != 0) return {Result::kInterrupted};
    if (read >= 0) {
      *got = static_cast<std::size_t>(read);
      return {Result::kDone};
    }
    if (errno == EINTR) return {Result::kInterrupted};
    // Set non-blocking by another process that shares the input: nothing
    // has come yet, which is not the end. The wait above waits for it,
    // unless the wait itself failed.
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && waited == 0) continue;
    return {Result::kFailed};
  }
}

LocalTime localTimeNow() {
  // localtime_r need not read the zone itself.
  static const bool zoneRead = (tzset(), true);
  (void)zoneRead;
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm parts;
  localtime_r(&ts.tv_sec, &parts);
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
  // An interruption ends the pause, even one that comes just before it.
  awaitReady(-1, 0, ms > 0 ? ms : 0, false);
}

}  // namespace platform
