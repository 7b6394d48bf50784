// The Windows backend of processes.h: CreateProcessW with its standard
// streams in files or on a named pipe, each run in a job object of its own.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "processes.h"
#include "test_util.h"
#include "wtf8.h"

namespace testutil {

namespace detail {

// A run still going after this long fails its test and is ended; a test of
// that limit itself lowers it.
inline DWORD runLimitMs = 10 * 60 * 1000;

// The system's reason for its last failure, for a test's failure message.
inline std::string lastError() {
  const DWORD code = GetLastError();
  wchar_t* text = nullptr;
  const DWORD len = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = "error " + std::to_string(code);
  if (len != 0 && text != nullptr) {
    message += ": " + utf16ToWtf8(std::u16string_view(reinterpret_cast<char16_t*>(text), len));
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
      message.pop_back();
    }
  }
  if (text != nullptr) LocalFree(text);
  return message;
}

// The tests' strings are WTF-8, as the program's are, so that a name with
// a lone surrogate can be handed to it; one that is not fails the test.
inline std::wstring wide(const std::string& text) {
  std::u16string out;
  EXPECT_TRUE(wtf8ToUtf16(text, &out)) << "not WTF-8: " << text;
  return std::wstring(out.begin(), out.end());
}

// Whether this is Wine, whose console events differ from Windows' (see
// PipedRun::interrupt).
inline bool underWine() {
  static const bool wine =
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

// A word of the command line as CommandLineToArgvW and the C runtime read
// it back: bare when nothing in it needs quotes, else in quotes, with the
// backslashes before a quote (or before the closing one) doubled and each
// quote escaped.
inline std::wstring quoteWord(const std::wstring& word) {
  if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) return word;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L'"';
}

// The command line of a run: argv0, then its arguments. The program's name
// is read by other rules, to the next quote with no escapes, so it is
// quoted whole or not at all, and cannot hold a quote.
inline std::wstring commandLine(const RunOptions& opt) {
  const std::wstring name = wide(opt.argv0);
  EXPECT_EQ(name.find(L'"'), std::wstring::npos) << "a program's name with a quote: " << opt.argv0;
  std::wstring line = name.empty() || name.find_first_of(L" \t") != std::wstring::npos
                          ? L"\"" + name + L"\""
                          : name;
  for (const std::string& a : opt.args) line += L" " + quoteWord(wide(a));
  return line;
}

// opt.env as CreateProcessW takes it, in the order given: each "NAME=value"
// and its NUL, then one more NUL (two for an empty environment).
inline std::wstring environmentBlock(const RunOptions& opt) {
  std::wstring block;
  for (const std::string& e : opt.env) {
    block += wide(e);
    block += L'\0';
  }
  if (opt.env.empty()) block += L'\0';
  return block + L'\0';
}

// A file of the test's to be a standard stream; fails the test when it
// cannot be opened.
inline Handle openStream(const fs::path& file, bool write) {
  Handle h(CreateFileW(file.wstring().c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_TRUE(h) << file << ": " << lastError();
  return h;
}

// A started program: its process and the job that holds it and everything
// it starts. Closing the job ends them all (JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE).
struct Started {
  Handle job;
  Handle process;
  DWORD pid = 0;
};

// Starts opt's program with its standard output on out, or into the file
// dir/out when out is null; its standard error into dir/err, or where its
// output goes when opt.errToOut; its standard input from opt.input written
// to dir/in. The stream opt.closed gets no handle. The caller keeps out.
// Only these handles are inherited: they are inheritable just for the
// CreateProcessW call, and listed in PROC_THREAD_ATTRIBUTE_HANDLE_LIST, so
// that a run started meanwhile (or a PipedRun still open) does not hold
// another run's pipe. The process starts suspended, so that it is in its
// job before it can start anything. A failure to start fails the test and
// leaves the process null.
inline Started startProgram(const RunOptions& opt, const fs::path& dir, HANDLE out) {
  writeFile(dir / "in", opt.input);
  Handle inFile = openStream(dir / "in", false);
  Handle outFile = out != nullptr ? Handle() : openStream(dir / "out", true);
  Handle errFile = opt.errToOut ? Handle() : openStream(dir / "err", true);
  if (out == nullptr) out = outFile.get();
  HANDLE streams[3] = {inFile.get(), out, opt.errToOut ? out : errFile.get()};
  if (opt.closed >= 0 && opt.closed < 3) streams[opt.closed] = nullptr;

  std::vector<HANDLE> inherited;
  for (const HANDLE h : streams) {
    if (h != nullptr && std::find(inherited.begin(), inherited.end(), h) == inherited.end()) {
      inherited.push_back(h);
    }
  }
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> attributes(size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  Started started;
  if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) {
    ADD_FAILURE() << "InitializeProcThreadAttributeList: " << lastError();
    return started;
  }
  if (!inherited.empty() &&
      !UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                 inherited.size() * sizeof(HANDLE), nullptr, nullptr)) {
    ADD_FAILURE() << "UpdateProcThreadAttribute: " << lastError();
    DeleteProcThreadAttributeList(list);
    return started;
  }

  STARTUPINFOEXW info{};
  info.StartupInfo.cb = sizeof info;
  info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  info.StartupInfo.hStdInput = streams[0];
  info.StartupInfo.hStdOutput = streams[1];
  info.StartupInfo.hStdError = streams[2];
  info.lpAttributeList = list;

  started.job = Handle(CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!started.job || !SetInformationJobObject(started.job.get(), JobObjectExtendedLimitInformation,
                                               &limits, sizeof limits)) {
    ADD_FAILURE() << "job object: " << lastError();
    DeleteProcThreadAttributeList(list);
    return started;
  }

  std::wstring line = commandLine(opt);
  std::wstring env = environmentBlock(opt);
  const std::wstring program = wide(opt.program);
  const std::wstring cwd = wide(opt.cwd);
  const DWORD flags = CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT |
                      (opt.ownGroup && !underWine() ? CREATE_NEW_PROCESS_GROUP : 0);
  for (const HANDLE h : inherited)
    SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  PROCESS_INFORMATION pi{};
  const bool created =
      CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, !inherited.empty(), flags,
                     env.data(), cwd.empty() ? nullptr : cwd.c_str(), &info.StartupInfo, &pi);
  const std::string failure = created ? "" : lastError();
  for (const HANDLE h : inherited) SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);
  DeleteProcThreadAttributeList(list);
  if (!created) {
    ADD_FAILURE() << "CreateProcessW " << opt.program << " in " << opt.cwd << ": " << failure;
    return started;
  }
  Handle thread(pi.hThread);
  started.process = Handle(pi.hProcess);
  started.pid = pi.dwProcessId;
  if (!AssignProcessToJobObject(started.job.get(), pi.hProcess)) {
    ADD_FAILURE() << "AssignProcessToJobObject: " << lastError();
    TerminateProcess(pi.hProcess, 1);
    started.process.reset();
    return started;
  }
  ResumeThread(thread.get());
  return started;
}

// Waits up to ms for the process to end; one that is still going then
// fails the test (a run of limitMs in all) and is ended, with all it
// started. Returns its exit code as an int (0xC000013A is -1073741510), -1
// when there is no process.
inline int waitFor(const Started& run, DWORD ms, DWORD limitMs) {
  if (!run.process) return -1;
  if (WaitForSingleObject(run.process.get(), ms) == WAIT_TIMEOUT) {
    ADD_FAILURE() << "process " << run.pid << " still going after " << limitMs / 1000
                  << " s: ended";
    TerminateJobObject(run.job.get(), 1);
    WaitForSingleObject(run.process.get(), INFINITE);
  }
  DWORD code = 0;
  GetExitCodeProcess(run.process.get(), &code);
  return static_cast<int>(code);
}

}  // namespace detail

// Runs opt's program to its end: its standard input from opt.input, its
// standard output and error gathered in files. Returns its status and both
// streams.
inline RunResult runProgram(const RunOptions& opt) {
  TempDir io;
  RunResult result;
  {
    const detail::Started run = detail::startProgram(opt, io.path, nullptr);
    result.status = detail::waitFor(run, detail::runLimitMs, detail::runLimitMs);
  }
  result.out = readFile(io.path / "out");
  result.err = readFile(io.path / "err");
  return result;
}

// A run of opt's program whose standard output is a pipe that the test
// reads while the program runs; its standard input and error as
// runProgram gives them. A run that has not finished when the object goes
// is ended, with all it started.
//
// The end of its output is when the program has ended and the pipe holds
// nothing more, not the pipe's end of file: a process that the run started
// may keep the pipe open after it.
class PipedRun {
 public:
  explicit PipedRun(const RunOptions& opt) : PipedRun(opt, kNoLimit) {}
  ~PipedRun() {
    if (run_.process && !ended()) {
      TerminateJobObject(run_.job.get(), 1);
      WaitForSingleObject(run_.process.get(), INFINITE);
    }
  }
  PipedRun(const PipedRun&) = delete;
  PipedRun& operator=(const PipedRun&) = delete;

  DWORD pid() const { return run_.pid; }

  // Interrupts the run as Ctrl+Break in its console would: its console
  // handlers run, on a thread of their own. Needs opt.ownGroup, as
  // Ctrl+Break goes to a process group, and without one of its own the run
  // would share the test's.
  void interrupt() const;

  // Whether the program has ended; its status is kept for finish().
  bool ended() {
    if (ended_ || !run_.process) return true;
    ended_ = WaitForSingleObject(run_.process.get(), 0) == WAIT_OBJECT_0;
    return ended_;
  }

  // Reads the output until what the program printed holds wanted. False
  // when its output ends without it, or after a minute.
  bool readUntil(const std::string& wanted) {
    return testutil::readUntil(text_, wanted, [this] { return pump(); });
  }

  // What the program has printed so far, as far as it has been read.
  std::string output() const { return text_.output(); }

  // Reads the rest of the output and waits for the program to end. Returns
  // its status, all it printed and its standard error. A run still going
  // after ten minutes fails the test and is ended.
  RunResult finish() {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(detail::runLimitMs);
    while (pump() && std::chrono::steady_clock::now() < deadline) {
    }
    RunResult result;
    result.status = detail::waitFor(run_, 0, detail::runLimitMs);
    ended_ = true;
    while (pump()) {
    }
    result.err = readFile(io_.path / "err");
    text_.expectFillerFirst();
    result.out = output();
    return result;
  }

 protected:
  static constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

  // Starts the program; with a room other than kNoLimit, its pipe is
  // filled beforehand but for room bytes (makePipe).
  PipedRun(const RunOptions& opt, std::size_t room) {
    detail::Handle writer = makePipe(room);
    if (writer) run_ = detail::startProgram(opt, io_.path, writer.get());
  }

 private:
  // Makes the pipe, keeps its reading end and returns its writing end, for
  // the program. With a room, the pipe's buffer, which CreateNamedPipeW
  // takes only as a hint, is measured: the empty pipe is filled in
  // PIPE_NOWAIT mode, where a write that finds too little room writes
  // nothing (Wine) or only what fits (Windows), with writes of half the
  // size each time down to a byte. Then room bytes are read back out, and
  // the writing end is made blocking again: the program's writes complete
  // while they fit, and its first write beyond them waits for the test.
  detail::Handle makePipe(std::size_t room) {
    static std::atomic<unsigned> made{0};
    const std::wstring name = L"\\\\.\\pipe\\brimfold_test_" +
                              std::to_wstring(GetCurrentProcessId()) + L"_" +
                              std::to_wstring(made++);
    constexpr DWORD kSize = 4096;
    // Made here first, so that the writing end opened next is this test's.
    out_ = detail::Handle(CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, kSize,
        kSize, 0, nullptr));
    if (!out_) {
      ADD_FAILURE() << "CreateNamedPipeW: " << detail::lastError();
      return {};
    }
    detail::Handle writer(CreateFileW(name.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
    if (!writer) {
      ADD_FAILURE() << "open " << fs::path(name) << ": " << detail::lastError();
      return {};
    }
    if (room == kNoLimit) return writer;

    DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
    if (!SetNamedPipeHandleState(writer.get(), &mode, nullptr, nullptr)) {
      ADD_FAILURE() << "a pipe that does not wait: " << detail::lastError();
      return {};
    }
    const std::string probe(16 * kSize, '-');
    std::size_t capacity = 0;
    for (DWORD chunk = static_cast<DWORD>(probe.size()); chunk > 0; chunk /= 2) {
      DWORD n = 0;
      while (WriteFile(writer.get(), probe.data(), chunk, &n, nullptr) && n > 0) {
        capacity += n;
        if (capacity > probe.size()) break;
      }
    }
    mode = PIPE_READMODE_BYTE | PIPE_WAIT;
    SetNamedPipeHandleState(writer.get(), &mode, nullptr, nullptr);
    if (capacity > probe.size() || capacity < room) {
      ADD_FAILURE() << "a pipe with room for " << capacity << " bytes, not " << room;
      return {};
    }
    std::string drained(room, '\0');
    DWORD got = 0;
    if (room != 0 &&
        (!ReadFile(out_.get(), drained.data(), static_cast<DWORD>(room), &got, nullptr) ||
         got != room)) {
      ADD_FAILURE() << "making room in the pipe: " << detail::lastError();
      return {};
    }
    text_.filler.assign(capacity - room, '-');
    return writer;
  }

  // Waits a moment for output and reads what has come. False once no more
  // can come: the pipe is broken, or the program had ended before the pipe
  // was found empty (all it printed was in the pipe by then).
  bool pump() {
    if (!out_) return false;
    const bool endedBefore = ended();
    DWORD available = 0;
    if (!PeekNamedPipe(out_.get(), nullptr, 0, nullptr, &available, nullptr)) return false;
    if (available == 0) {
      if (endedBefore) return false;
      Sleep(10);
      return true;
    }
    char buf[65536];
    DWORD n = 0;
    if (!ReadFile(out_.get(), buf, std::min<DWORD>(available, sizeof buf), &n, nullptr)) {
      return false;
    }
    text_.append(buf, n);
    return true;
  }

  TempDir io_;
  detail::Handle out_;  // the pipe's reading end
  detail::Started run_;
  bool ended_ = false;
  PipeText text_;
};

// Windows sends Ctrl+Break to the run's group through the console that the
// test shares with it. Where that fails, the run is given the thread that
// the console would have started in it: CtrlRoutine, at the same address in
// every process, as the system DLLs are. That is the way under Wine 8,
// which sends no Ctrl+Break at all (GenerateConsoleCtrlEvent fails, with
// ERROR_INVALID_ACCESS when the test has no console, as under ctest, and
// ERROR_INVALID_HANDLE when it shares one) and whose CtrlRoutine ignores
// every event in a new process group, not only Ctrl+C as Windows does: so
// under Wine a run gets no group of its own (startProgram).
inline void PipedRun::interrupt() const {
  if (!run_.process || GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, run_.pid)) return;
  const std::string generateFailure = detail::lastError();
  FARPROC routine = nullptr;
  for (const wchar_t* dll : {L"kernelbase.dll", L"kernel32.dll"}) {
    if (routine == nullptr) routine = GetProcAddress(GetModuleHandleW(dll), "CtrlRoutine");
  }
  ASSERT_NE(routine, nullptr) << "GenerateConsoleCtrlEvent: " << generateFailure
                              << "; and no CtrlRoutine";
  const detail::Handle thread(CreateRemoteThread(
      run_.process.get(), nullptr, 0,
      reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void (*)()>(routine)),
      reinterpret_cast<void*>(static_cast<std::uintptr_t>(CTRL_BREAK_EVENT)), 0, nullptr));
  EXPECT_TRUE(thread) << "GenerateConsoleCtrlEvent: " << generateFailure
                      << "; CreateRemoteThread: " << detail::lastError();
}

}  // namespace testutil
