// The Windows side of the platform: its primitives for the rules in
// platform.cpp, and the calls that only it makes. Everything crosses the
// boundary as UTF-8; the wide (UTF-16) API is used throughout so that
// non-ASCII paths, arguments and console text do not depend on the ANSI
// code page.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// GetSystemTimePreciseAsFileTime needs Windows 8.
#if !defined(_WIN32_WINNT) || _WIN32_WINNT < 0x0602
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0602
#endif
#include <windows.h>
// shellapi.h needs the declarations of windows.h.
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <new>

#include "platform.h"

#include "clock_ticks.h"
#include "console_utf16.h"
#include "long_path.h"
#include "platform_internal.h"
#include "wtf8.h"

namespace platform {

// The folder of a run: held open (handle; INVALID_HANDLE_VALUE when it
// could not be opened) without delete sharing, the mutex that keeps other
// runs out of it, and its text, by which its files are named.
struct Folder {
  HANDLE handle = INVALID_HANDLE_VALUE;
  HANDLE mutex = nullptr;
  std::string dir;

  ~Folder() {
    if (mutex != nullptr) {
      // Fails harmlessly when this thread does not own it (never taken).
      ReleaseMutex(mutex);
      CloseHandle(mutex);
    }
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

namespace {

// Whatever Windows hands out, lone surrogates included, comes back as the
// same UTF-16 when the program passes it to the system again.
std::string toUtf8(const wchar_t* text, std::size_t len) {
  return utf16ToWtf8(std::u16string(text, text + len));
}

std::string toUtf8(const std::wstring& text) { return toUtf8(text.data(), text.size()); }

// Text the system hands out through a buffer of the caller's: get(buffer,
// size) returns the length when it fitted, the size needed (with the NUL)
// when it did not, and 0 on failure, as GetEnvironmentVariableW and
// GetCurrentDirectoryW do. Returns false on failure.
template <typename Get>
bool systemText(Get get, std::string* out) {
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    const DWORD len = get(text.data(), static_cast<DWORD>(text.size()));
    if (len == 0) return false;
    if (len < text.size()) {
      text.resize(len);
      *out = toUtf8(text);
      return true;
    }
    text.resize(len);
  }
}

// A path as the system is to get it: UTF-16 and, when its full form is too
// long for a stock Windows, in the "\\?\" form that has no such limit
// (a manifest's longPathAware alone also needs a registry setting). When the
// path cannot be passed on at all, problem says why, in the words of an
// error text.
struct SystemPath {
  std::wstring wide;
  const char* problem = nullptr;
};

SystemPath systemPath(const std::string& path) {
  SystemPath result;
  // The system would take the text before a NUL for the whole path and
  // write somewhere nobody named.
  if (hasNul(path)) {
    result.problem = "invalid argument";
    return result;
  }
  // Not "invalid argument" as for a NUL: this is what a script saved in the
  // ANSI code page (Shift_JIS) gets, and the user can do something about it.
  std::u16string wide;
  if (!wtf8ToUtf16(path, &wide)) {
    result.problem = "not valid UTF-8";
    return result;
  }
  // Typed in the extended form, a path names exactly what it says: no
  // normalising, which would drop a trailing dot or space of a name.
  if (isVerbatimPath(wide)) {
    const std::u16string verbatim = verbatimPath(wide);
    result.wide.assign(verbatim.begin(), verbatim.end());
    return result;
  }
  const std::u16string plain = withBackslashes(wide);
  result.wide.assign(plain.begin(), plain.end());
  if (!mayBeTooLong(plain)) return result;
  const DWORD need = GetFullPathNameW(result.wide.c_str(), 0, nullptr, nullptr);
  if (need == 0) return result;  // the system reports on the path as given
  std::wstring full(need, L'\0');
  const DWORD len = GetFullPathNameW(result.wide.c_str(), need, full.data(), nullptr);
  if (len == 0 || len >= need) return result;
  full.resize(len);
  const std::u16string chosen = pathForLength(plain, std::u16string(full.begin(), full.end()));
  result.wide.assign(chosen.begin(), chosen.end());
  return result;
}

// Why an open of wide failed with code. Windows answers "Access is denied"
// for a directory, which sends the user looking for a permission problem
// that is not there.
std::string openFailure(const std::wstring& wide, DWORD code) {
  const DWORD attrs = GetFileAttributesW(wide.c_str());
  const bool isDir = attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return isDir ? std::string("is a directory") : systemMessage(code);
}

// FileHandle keeps a HANDLE as the integer it holds on every system.
HANDLE toHandle(std::intptr_t native) {
  return reinterpret_cast<HANDLE>(native);  // NOLINT(performance-no-int-to-ptr)
}

std::intptr_t toNative(HANDLE h) { return reinterpret_cast<std::intptr_t>(h); }

// The console event that came first (Ctrl+C, the console closing, ...), and
// how many came. The handler runs on a thread of its own that the system
// starts for it; the main flow reads these.
std::atomic<int> caughtCount{0};
std::atomic<DWORD> caughtEvent{0};
// Set when the main flow acknowledges the interruption, and so stops:
// until then the handler keeps cutting short whatever I/O the main thread
// waits in (a pipe, the console), which may have begun just after it was
// told to stop.
std::atomic<bool> seen{false};
HANDLE interruptEvent = nullptr;  // signalled at the first interruption
HANDLE mainThread = nullptr;

BOOL WINAPI onConsoleEvent(DWORD type) {
  if (caughtCount.fetch_add(1) == 0) caughtEvent = type;
  SetEvent(interruptEvent);
  // The process ends from the main flow, once it has said what it leaves
  // unfinished; returning would end it at once for a closing console,
  // logoff or shutdown, so this thread waits for that end.
  for (;;) {
    if (!seen && mainThread != nullptr) CancelSynchronousIo(mainThread);
    Sleep(50);
  }
}

bool isConsole(HANDLE h) {
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

// Console input arrives a line of UTF-16 at a time; what the caller has not
// taken yet waits here as UTF-8.
struct ConsoleInput {
  ConsoleDecoder decoder;
  std::string pending;
  std::size_t taken = 0;
};

ConsoleInput& consoleInput() {
  static ConsoleInput input;
  return input;
}

std::ptrdiff_t handOut(ConsoleInput& in, char* buf, std::size_t n) {
  const std::size_t count = std::min(n, in.pending.size() - in.taken);
  std::copy_n(in.pending.begin() + static_cast<std::ptrdiff_t>(in.taken), count, buf);
  in.taken += count;
  if (in.taken == in.pending.size()) {
    in.pending.clear();
    in.taken = 0;
  }
  return static_cast<std::ptrdiff_t>(count);
}

// Whether an interruption has been counted, after waiting up to ms for the
// handler thread to count one.
bool interruptionWithin(DWORD ms) {
  if (caughtCount == 0 && interruptEvent != nullptr) WaitForSingleObject(interruptEvent, ms);
  return caughtCount != 0;
}

std::ptrdiff_t readConsole(HANDLE h, char* buf, std::size_t n) {
  ConsoleInput& in = consoleInput();
  if (in.taken < in.pending.size()) return handOut(in, buf, n);

  constexpr DWORD kChars = 4096;
  char16_t wide[kChars];
  for (;;) {
    if (caughtCount != 0) return -1;
    DWORD got = 0;
    ConsoleCall call;
    if (ReadConsoleW(h, wide, kChars, &got, nullptr)) {
      call.read = std::u16string_view(wide, got);
    } else {
      const DWORD error = GetLastError();
      call.failure = error == ERROR_OPERATION_ABORTED ? ConsoleCall::kAborted
                     : error == ERROR_BROKEN_PIPE     ? ConsoleCall::kGone
                                                      : ConsoleCall::kOther;
    }
    const bool interrupted = mayBeCtrlC(call) && interruptionWithin(kCtrlCWaitMillis);
    ConsoleText read = decodeConsoleRead(&in.decoder, call, interrupted);
    switch (read.kind) {
      case ConsoleText::kText: break;
      case ConsoleText::kEnded: return 0;
      // readStdin tells the two apart by the count.
      case ConsoleText::kFailed:
      case ConsoleText::kInterrupted: return -1;
    }
    if (read.text.empty()) continue;
    in.pending = std::move(read.text);
    return handOut(in, buf, n);
  }
}

std::int64_t fileTimeTicks(const FILETIME& ft) {
  ULARGE_INTEGER u;
  u.LowPart = ft.dwLowDateTime;
  u.HighPart = ft.dwHighDateTime;
  return static_cast<std::int64_t>(u.QuadPart);
}

}  // namespace

// The system's own wording for an error code, in the user's language, with
// the line end FormatMessage appends taken off.
std::string systemMessage(SystemError code) {
  wchar_t* buf = nullptr;
  const DWORD len = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&buf), 0,
      nullptr);
  if (len == 0 || buf == nullptr) {
    if (buf != nullptr) LocalFree(buf);
    return "error " + std::to_string(code);
  }
  std::wstring text(buf, len);
  LocalFree(buf);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                           text.back() == L'\t')) {
    text.pop_back();
  }
  return toUtf8(text);
}

int interruptionCount() { return caughtCount; }

std::vector<std::string> commandLineArgs(int argc, char** argv) {
  // argv went through the ANSI code page and may have lost characters; the
  // wide command line has every word intact.
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  if (words == nullptr) {
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
  }
  args.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    args.push_back(toUtf8(words[i], std::wcslen(words[i])));
  }
  LocalFree(words);
  return args;
}

std::string homeDir(std::string* err) {
  std::string home;
  const bool found = systemText(
      [](wchar_t* buf, DWORD size) { return GetEnvironmentVariableW(L"USERPROFILE", buf, size); },
      &home);
  if (!found) *err = "%userprofile% is not defined";
  return home;
}

std::string workingDir() {
  std::string dir;
  systemText([](wchar_t* buf, DWORD size) { return GetCurrentDirectoryW(size, buf); }, &dir);
  return dir;
}

PathStatus pathStatus(const std::string& path) {
  const SystemPath sys = systemPath(path);
  if (sys.problem != nullptr) return PathStatus::kUnknown;
  const DWORD attrs = GetFileAttributesW(sys.wide.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    switch (GetLastError()) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      case ERROR_BAD_NETPATH: return PathStatus::kMissing;
      default: return PathStatus::kUnknown;
    }
  }
  return (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathStatus::kDirectory : PathStatus::kOther;
}

bool makeDir(const std::string& path) {
  const SystemPath sys = systemPath(path);
  return sys.problem == nullptr && CreateDirectoryW(sys.wide.c_str(), nullptr) != 0;
}

Created createFile(const Folder& folder, const std::string& name, const std::string& path,
                   FileHandle* file, std::string* err) {
  // By its path, which names the folder the run holds: held without delete
  // sharing, it cannot have been renamed or removed meanwhile. The name is
  // joined without a second separator, so that the root folder ("/", "\")
  // stays the root of the current drive instead of starting a network path.
  const SystemPath sys = systemPath(pathInFolder(folder.dir, name));
  if (sys.problem != nullptr) {
    *err = fileFailure("open", path, sys.problem);
    return Created::kFailed;
  }
  // Write access only: the data is never read back. Readers may share the
  // file, writers not: a run on another machine writing through a share
  // would empty it under this one, which would go on writing at its own
  // offset after a hole.
  HANDLE h = CreateFileW(sys.wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    // Cut short by CancelSynchronousIo, which an interruption brings.
    if (code == ERROR_OPERATION_ABORTED && caughtCount != 0) return Created::kInterrupted;
    *err = fileFailure("open", path, openFailure(sys.wide, code));
    return Created::kFailed;
  }
  *file = FileHandle(toNative(h));
  return Created::kDone;
}

// A folder here is always locked whole, so createFile never answers kHeld.
Result awaitFile(const FileHandle&, const std::string&, std::string*) { return {Result::kDone}; }

// Opened with FILE_APPEND_DATA without FILE_WRITE_DATA: the system puts
// every write at the end of the file as it is at that moment, so the
// records of two runs never overwrite each other. The last component is
// opened itself even when it is a symlink or junction (which fileInfo calls
// no regular file); and there is no CREATE_ALWAYS, which would empty
// whatever it is.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

FileHandle openToAppend(const std::string& path, std::string* reason) {
  const SystemPath sys = systemPath(path);
  if (sys.problem != nullptr) {
    *reason = sys.problem;
    return FileHandle();
  }
  HANDLE h =
      CreateFileW(sys.wide.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    *reason = openFailure(sys.wide, GetLastError());
    return FileHandle();
  }
  return FileHandle(toNative(h));
}

bool fileInfo(const FileHandle& file, FileInfo* info, std::string* reason) {
  HANDLE h = toHandle(file.native);
  // A pipe or a device under that name is no regular file.
  const DWORD type = GetFileType(h);
  if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) {
    *reason = systemMessage(GetLastError());
    return false;
  }
  if (type != FILE_TYPE_DISK) {
    info->regular = false;
    return true;
  }
  BY_HANDLE_FILE_INFORMATION byHandle;
  if (!GetFileInformationByHandle(h, &byHandle)) {
    *reason = systemMessage(GetLastError());
    return false;
  }
  constexpr DWORD kNotRegular =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  info->regular = (byHandle.dwFileAttributes & kNotRegular) == 0;
  info->links = byHandle.nNumberOfLinks;
  return true;
}

bool truncateFile(const FileHandle& file, std::string* reason) {
  // An append-only handle may not move the end of the file back. A second
  // handle opened from this one (not from the path, which may name another
  // file by now) may.
  HANDLE writer = ReOpenFile(toHandle(file.native), FILE_WRITE_DATA, kShareAll, 0);
  if (writer == INVALID_HANDLE_VALUE) {
    *reason = systemMessage(GetLastError());
    return false;
  }
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = 0;
  const bool emptied = SetFileInformationByHandle(writer, FileEndOfFileInfo, &end, sizeof end) != 0;
  const DWORD code = emptied ? NO_ERROR : GetLastError();
  CloseHandle(writer);
  if (!emptied) *reason = systemMessage(code);
  return emptied;
}

const std::size_t kMaxWrite = std::size_t{1} << 30;  // WriteFile takes a 32-bit count

WriteStep writeSome(std::intptr_t native, const void* data, std::size_t n, bool) {
  DWORD done = 0;
  if (WriteFile(toHandle(native), data, static_cast<DWORD>(n), &done, nullptr)) {
    // Success without progress leaves no error code of its own: the last
    // one is whatever an earlier call left (often "already exists" from
    // creating the file).
    return {done, done == 0 ? static_cast<SystemError>(ERROR_WRITE_FAULT) : 0, false};
  }
  const DWORD code = GetLastError();
  // Cut short by CancelSynchronousIo, which an interruption brings; an
  // abort that no interruption explains is a failure like any other.
  return {done, code, code == ERROR_OPERATION_ABORTED && caughtCount != 0};
}

SystemError closeNative(std::intptr_t native) {
  return CloseHandle(toHandle(native)) ? NO_ERROR : GetLastError();
}

std::intptr_t standardStream(StandardStream which) {
  HANDLE h = GetStdHandle(which == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  return h == nullptr || h == INVALID_HANDLE_VALUE ? -1 : toNative(h);
}

bool writeConsoleWindow(std::intptr_t native, std::string_view text, SystemError* error) {
  HANDLE h = toHandle(native);
  if (!isConsole(h)) return false;
  // UTF-16, so that Japanese shows right whatever code page the console is
  // set to. For display only: bytes that are not WTF-8 show as U+FFFD.
  const std::u16string wide = wtf8ToUtf16Lossy(text);
  const std::u16string_view units = wide;
  constexpr std::size_t kPiece = 8192;
  std::size_t pos = 0;
  *error = NO_ERROR;
  while (pos < units.size()) {
    const std::size_t len = consolePieceLength(units.substr(pos), kPiece);
    DWORD written = 0;
    if (!WriteConsoleW(h, units.data() + pos, static_cast<DWORD>(len), &written, nullptr)) {
      *error = GetLastError();
      break;
    }
    if (written == 0) {
      *error = ERROR_WRITE_FAULT;
      break;
    }
    pos += written;
  }
  return true;
}

Folder* openFolder(const std::string& dir, const std::string& path, FolderOpen* how) {
  auto* folder = new Folder;
  folder->dir = dir;
  *how = FolderOpen::kNone;
  const SystemPath sys = systemPath(path);
  if (sys.problem != nullptr) return folder;
  // Held for the run without delete sharing: the folder can be neither
  // renamed nor removed under it. Traverse access takes part in sharing
  // (attribute access alone would not) and needs no right to list it.
  folder->handle = CreateFileW(sys.wide.c_str(), FILE_TRAVERSE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder->handle != INVALID_HANDLE_VALUE) *how = FolderOpen::kWhole;
  return folder;
}

LockTry tryLockFolder(Folder& folder, SystemError* error) {
  // Other runs into the same folder, whatever path they name it by, meet
  // at a mutex named by its volume and file index, in this session.
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(folder.handle, &info)) {
    *error = GetLastError();
    return LockTry::kFailed;
  }
  wchar_t name[64];
  std::swprintf(name, sizeof name / sizeof name[0], L"Local\\brimfold-%08lx-%08lx%08lx",
                static_cast<unsigned long>(info.dwVolumeSerialNumber),
                static_cast<unsigned long>(info.nFileIndexHigh),
                static_cast<unsigned long>(info.nFileIndexLow));
  folder.mutex = CreateMutexW(nullptr, FALSE, name);
  if (folder.mutex == nullptr) {
    *error = GetLastError();
    return LockTry::kFailed;
  }
  switch (WaitForSingleObject(folder.mutex, 0)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED: return LockTry::kTaken;  // abandoned: its run has ended
    case WAIT_TIMEOUT: return LockTry::kBusy;
    default: *error = GetLastError(); return LockTry::kFailed;
  }
}

Result awaitFolder(Folder& folder) {
  const HANDLE waits[] = {folder.mutex, interruptEvent};
  const DWORD count = interruptEvent != nullptr ? 2 : 1;
  const bool interrupted =
      WaitForMultipleObjects(count, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1;
  return {interrupted ? Result::kInterrupted : Result::kDone};
}

void FolderRelease::operator()(Folder* folder) const { delete folder; }

DataBuffer allocateDataBuffer(std::size_t n) {
  // Large pages need a privilege that ordinary accounts lack; normal pages.
  return plainDataBuffer(n);
}

void prepareStandardStreams() {
  // A missing standard handle (NULL or INVALID_HANDLE_VALUE) already makes
  // console writes do nothing and reads end the input. A handle value that
  // names nothing in this process (a parent passed one it did not let us
  // inherit) is worse: the system may hand the same value to the next file
  // opened, and the console text would go into it. Such a value is dropped
  // before anything is opened. Windows has no SIGPIPE: a write to a pipe
  // whose reader has gone fails, and console writes drop failures.
  // A drive without its disk (a card reader, an optical drive) fails the
  // open instead of showing a dialog box that holds a batch run until
  // someone clicks.
  SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS);
  for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    HANDLE h = GetStdHandle(which);
    DWORD flags = 0;
    if (h != nullptr && h != INVALID_HANDLE_VALUE && !GetHandleInformation(h, &flags)) {
      SetStdHandle(which, nullptr);
    }
  }
}

void catchInterruptions() {
  interruptEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // CancelSynchronousIo needs a handle with this right; the pseudo handle of
  // GetCurrentThread names whichever thread uses it.
  mainThread = OpenThread(THREAD_TERMINATE, FALSE, GetCurrentThreadId());
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

const char* interruption() {
  if (caughtCount == 0) return nullptr;
  switch (caughtEvent) {
    case CTRL_C_EVENT: return "Ctrl+C";
    case CTRL_BREAK_EVENT: return "Ctrl+Break";
    case CTRL_CLOSE_EVENT: return "closing the console";
    case CTRL_LOGOFF_EVENT: return "logoff";
    case CTRL_SHUTDOWN_EVENT: return "shutdown";
    default: return "a console event";
  }
}

void acknowledgeInterruption() { seen = true; }

void endByInterruption() { ExitProcess(STATUS_CONTROL_C_EXIT); }

bool stdoutIsTerminal() { return isConsole(GetStdHandle(STD_OUTPUT_HANDLE)); }

int terminalColumns() {
  // Asked once, at the first question: a console window resized later
  // (during a run, or between the menu's runs) is not seen. The
  // width is the screen buffer's, where lines wrap (as ninja's LinePrinter
  // takes it), not the window's.
  static const int columns = [] {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return 0;
    return std::max<int>(info.dwSize.X, 0);
  }();
  return columns;
}

Result readStdin(char* buf, std::size_t n, std::size_t* got) {
  *got = 0;
  if (n == 0) return {Result::kDone};
  if (caughtCount != 0) return {Result::kInterrupted};
  HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
  // Started without any standard input: there is nothing to read.
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return {Result::kDone};
  std::ptrdiff_t read = 0;
  if (isConsole(h)) {
    read = readConsole(h, buf, n);
  } else {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
    DWORD done = 0;
    // A pipe whose writer has gone is the end of input, not an error; an
    // interruption cuts a read short (ERROR_OPERATION_ABORTED).
    if (ReadFile(h, buf, want, &done, nullptr)) {
      read = static_cast<std::ptrdiff_t>(done);
    } else if (GetLastError() != ERROR_BROKEN_PIPE) {
      read = -1;
    }
  }
  // An end that comes with an interruption is its doing (Ctrl+C ends the
  // program writing into the pipe too): a line half-typed before it is no
  // answer.
  if (read == 0 && caughtCount != 0) return {Result::kInterrupted};
  if (read >= 0) {
    *got = static_cast<std::size_t>(read);
    return {Result::kDone};
  }
  return {caughtCount != 0 ? Result::kInterrupted : Result::kFailed};
}

LocalTime localTimeNow() {
  // GetLocalTime stops at milliseconds; the precise clock has 100-ns ticks.
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  SYSTEMTIME utc;
  SYSTEMTIME local;
  int microsecond = 0;
  if (FileTimeToSystemTime(&now, &utc) && SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    // Time zone offsets are whole minutes, so the fraction of the second is
    // the same in UTC and local time.
    microsecond = fileTimeMicrosecond(fileTimeTicks(now));
  } else {
    GetLocalTime(&local);
    microsecond = local.wMilliseconds * 1000;
  }
  return {local.wYear,   local.wMonth,  local.wDay, local.wHour,
          local.wMinute, local.wSecond, microsecond};
}

std::int64_t nanosSinceEpoch() {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  return fileTimeToUnixNanos(fileTimeTicks(now));
}

std::int64_t monotonicNanos() {
  static const std::int64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return ticksToNanos(now.QuadPart, frequency);
}

void sleepMillis(int ms) {
  const DWORD wait = ms > 0 ? static_cast<DWORD>(ms) : 0;
  // An interruption ends the pause.
  if (interruptEvent != nullptr) {
    WaitForSingleObject(interruptEvent, wait);
  } else {
    Sleep(wait);
  }
}

}  // namespace platform
