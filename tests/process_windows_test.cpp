// The Windows backend of the end-to-end tests' runs (process_windows.h),
// against a child that reports what it was given: this test program itself,
// started again with kChildFlag, which is handled before main().
#include "processes.h"

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using testutil::HeldRun;
using testutil::PipedRun;
using testutil::RunOptions;
using testutil::RunResult;

constexpr wchar_t kChildFlag[] = L"--process-windows-child";

std::string wtf8(const wchar_t* text) {
  return utf16ToWtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text)));
}

void writeOut(const std::string& bytes) {
  DWORD n = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &n,
            nullptr);
}

std::atomic<DWORD> consoleEvent{0};

BOOL WINAPI onConsoleEvent(DWORD type) {
  consoleEvent = type + 1;
  return TRUE;
}

// The child's part, named by the word after kChildFlag:
//   args             prints argv[0] and its arguments, each with a NUL after it
//   env              prints its environment the same way
//   cwd              prints its working folder
//   streams          exits with a bit set for each standard stream it has
//   handle N         exits with 1 when N is a handle it holds, else 0
//   writes FILE N..  writes N bytes to standard output for each N, adding a
//                    byte to FILE after each write
//   spawn FILE       starts "sleep", writes its pid to FILE and sleeps
//   sleep            sleeps
//   break            says "ready" and exits with 10 + the console event that
//                    comes within 30 s (CTRL_BREAK_EVENT: 11), or 9
int childMain(int argc, wchar_t** argv) {
  const std::wstring what = argc > 2 ? argv[2] : L"";
  if (what == L"args") {
    std::string out = wtf8(argv[0]) + '\0';
    for (int i = 3; i < argc; ++i) out += wtf8(argv[i]) + '\0';
    writeOut(out);
  } else if (what == L"env") {
    wchar_t* block = GetEnvironmentStringsW();
    std::string out;
    for (const wchar_t* e = block; *e != L'\0'; e += wcslen(e) + 1) out += wtf8(e) + '\0';
    FreeEnvironmentStringsW(block);
    writeOut(out);
  } else if (what == L"cwd") {
    wchar_t dir[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, dir);
    writeOut(wtf8(dir));
  } else if (what == L"streams") {
    int bits = 0;
    for (int i = 0; i < 3; ++i) {
      const HANDLE h = GetStdHandle(STD_INPUT_HANDLE - i);
      DWORD flags = 0;
      if (h != nullptr && h != INVALID_HANDLE_VALUE && GetHandleInformation(h, &flags)) {
        bits |= 1 << i;
      }
    }
    return bits;
  } else if (what == L"handle" && argc > 3) {
    DWORD flags = 0;
    return GetHandleInformation(reinterpret_cast<HANDLE>(std::stoull(argv[3])), &flags) ? 1 : 0;
  } else if (what == L"writes" && argc > 3) {
    std::ofstream(fs::path(argv[3]), std::ios::binary);
    for (int i = 4; i < argc; ++i) {
      writeOut(std::string(std::stoul(argv[i]), static_cast<char>('a' + i - 4)));
      std::ofstream(fs::path(argv[3]), std::ios::binary | std::ios::app) << '+';
    }
  } else if (what == L"spawn" && argc > 3) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"child " + std::wstring(kChildFlag) + L" sleep";
    STARTUPINFOW info{};
    info.cb = sizeof info;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &info,
                        &pi)) {
      return 2;
    }
    std::ofstream(fs::path(argv[3])) << pi.dwProcessId;
    Sleep(INFINITE);
  } else if (what == L"sleep") {
    Sleep(INFINITE);
  } else if (what == L"break") {
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    writeOut("ready\n");
    for (int waited = 0; waited < 3000 && consoleEvent == 0; ++waited) Sleep(10);
    return consoleEvent == 0 ? 9 : static_cast<int>(10 + consoleEvent - 1);
  } else {
    return 3;
  }
  return 0;
}

// Started as the child, this program is nothing else.
const bool kNotChild = [] {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv != nullptr && argc > 1 && std::wstring(argv[1]) == kChildFlag) {
    ExitProcess(static_cast<UINT>(childMain(argc, argv)));
  }
  LocalFree(argv);
  return true;
}();

std::string selfPath() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return wtf8(self);
}

// A run of the child's part what with args after it, in the environment
// of the test.
RunOptions child(const std::string& what, const std::vector<std::string>& args = {}) {
  RunOptions opt;
  opt.program = selfPath();
  opt.argv0 = "child";
  opt.args = {"--process-windows-child", what};
  opt.args.insert(opt.args.end(), args.begin(), args.end());
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* e = block; *e != L'\0'; e += wcslen(e) + 1) {
    if (*e != L'=') opt.env.push_back(wtf8(e));
  }
  FreeEnvironmentStringsW(block);
  return opt;
}

// The words of the child's "args" or "env", each ended by a NUL.
std::vector<std::string> words(const std::string& out) {
  std::vector<std::string> split;
  for (std::size_t at = 0; at < out.size();) {
    const std::size_t end = out.find('\0', at);
    split.push_back(out.substr(at, end - at));
    at = end == std::string::npos ? out.size() : end + 1;
  }
  return split;
}

// Words that need quoting, and the backslashes that must not be doubled,
// arrive as they were given.
TEST(WindowsProcess, WordsArriveWhole) {
  const char* kWords[] = {
      "",
      "plain",
      "two words",
      "tab\there",
      "\"",
      "\"quoted\"",
      "a\\b\\c",     // no quote: the backslashes stay single
      "a\\\"b",      // a backslash before a quote
      "a\\\\\"b",    // two of them
      "ends in \\",  // before the closing quote
      "ends\\\\",    // two, with nothing to quote
      "\\\\server\\share\\",
      "\\\"",
      "line\nend",
      "日本語 の 名前",
      "\xF0\x9F\x98\x80 astral",
      "lone \xED\xA0\x80 surrogate",
  };
  for (const char* argv0 : {"child", "C:\\Program Files\\child.exe", "子"}) {
    SCOPED_TRACE(argv0);
    RunOptions opt = child("args");
    opt.argv0 = argv0;
    opt.args.insert(opt.args.end(), std::begin(kWords), std::end(kWords));
    const RunResult r = testutil::runProgram(opt);
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> expected = {argv0};
    expected.insert(expected.end(), std::begin(kWords), std::end(kWords));
    EXPECT_EQ(words(r.out), expected);
  }
}

// Wine gives every process a few variables of its own, which the tests do
// not set.
bool isWines(const std::string& variable) {
  static const bool underWine =
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return underWine && (variable.rfind("WINE", 0) == 0 || variable.rfind("SystemDrive=", 0) == 0 ||
                       variable.rfind("SystemRoot=", 0) == 0);
}

// The environment is the one given, in its order, and nothing else; the
// working folder is the one given, a Japanese name included.
TEST(WindowsProcess, EnvironmentAndFolder) {
  RunOptions opt = child("env");
  opt.env = {"ZED=last first", "A=日本語 \xF0\x9F\x98\x80", "EMPTY="};
  std::vector<std::string> env = words(testutil::runProgram(opt).out);
  env.erase(std::remove_if(env.begin(), env.end(), isWines), env.end());
  EXPECT_EQ(env, opt.env);

  testutil::TempDir tmp;
  const fs::path dir = tmp.path / testutil::utf8Path("作業 folder");
  fs::create_directory(dir);
  opt = child("cwd");
  opt.cwd = dir.string();
  EXPECT_EQ(fs::path(testutil::utf8Path(testutil::runProgram(opt).out)), dir);
}

// A closed stream is no handle at all, and the others are still there;
// with errToOut both go to one file.
TEST(WindowsProcess, Streams) {
  struct Case {
    int closed;
    int present;  // a bit for each stream the child has
  };
  const Case kCases[] = {{-1, 7}, {0, 6}, {1, 5}, {2, 3}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.closed);
    RunOptions opt = child("streams");
    opt.closed = c.closed;
    EXPECT_EQ(testutil::runProgram(opt).status, c.present);
  }
}

// Only the run's own streams are inherited: an inheritable handle of the
// test's is not.
TEST(WindowsProcess, InheritsOnlyItsStreams) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  const HANDLE event = CreateEventW(&inheritable, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  const std::string value = std::to_string(reinterpret_cast<std::uintptr_t>(event));
  EXPECT_EQ(testutil::runProgram(child("handle", {value})).status, 0);
  CloseHandle(event);
}

// A run beyond its time limit fails the test and ends with all it started.
TEST(WindowsProcess, TimeLimitEndsTheJob) {
  testutil::TempDir tmp;
  const fs::path pidFile = tmp.path / "pid";
  const DWORD limit = testutil::detail::runLimitMs;
  testutil::detail::runLimitMs = 3000;
  RunResult r;
  EXPECT_NONFATAL_FAILURE(r = testutil::runProgram(child("spawn", {pidFile.string()})),
                          "still going after 3 s");
  testutil::detail::runLimitMs = limit;
  EXPECT_EQ(r.status, 1);
  const std::string pid = testutil::readFile(pidFile);
  ASSERT_FALSE(pid.empty());
  const HANDLE grandchild = OpenProcess(SYNCHRONIZE, FALSE, std::stoul(pid));
  if (grandchild != nullptr) {
    EXPECT_EQ(WaitForSingleObject(grandchild, 5000), WAIT_OBJECT_0);
    CloseHandle(grandchild);
  }
}

// A piped run is read as it goes, and its output ends with it.
TEST(WindowsProcess, PipedRun) {
  testutil::TempDir tmp;
  PipedRun run(child("writes", {(tmp.path / "marks").string(), "5", "70000", "3"}));
  EXPECT_TRUE(run.readUntil("aaaaab"));
  const RunResult r = run.finish();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(5, 'a') + std::string(70000, 'b') + "ccc");
  EXPECT_TRUE(run.ended());
  EXPECT_FALSE(run.readUntil("more"));
}

// The held pipe takes exactly room bytes: the writes that fit complete, the
// first beyond them waits until the test reads, and the filler comes first.
TEST(WindowsProcess, HeldRunHasExactlyItsRoom) {
  struct Case {
    std::size_t room;
    std::vector<std::string> writes;
    std::size_t before;  // the writes complete before the hold
  };
  const Case kCases[] = {
      {0, {"1"}, 0},     {1, {"1", "1"}, 1},    {100, {"60", "40", "1"}, 2},
      {100, {"101"}, 0}, {100, {"99", "2"}, 1}, {3000, {"3000", "5000"}, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << c.room << " bytes of room, " << c.writes.size() << " writes");
    testutil::TempDir tmp;
    const fs::path marks = tmp.path / "marks";
    std::vector<std::string> args = {marks.string()};
    args.insert(args.end(), c.writes.begin(), c.writes.end());
    HeldRun run(child("writes", args), c.room, testutil::fileHolds(marks, c.before));
    EXPECT_TRUE(run.held());
    Sleep(300);
    EXPECT_FALSE(run.ended());
    EXPECT_EQ(fs::file_size(marks), c.before);
    const RunResult r = run.finish();
    EXPECT_EQ(r.status, 0);
    std::string expected;
    for (std::size_t i = 0; i < c.writes.size(); ++i) {
      expected += std::string(std::stoul(c.writes[i]), static_cast<char>('a' + i));
    }
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(fs::file_size(marks), c.writes.size());
  }
}

// interrupt() reaches a run in a process group of its own as Ctrl+Break.
TEST(WindowsProcess, InterruptIsCtrlBreak) {
  RunOptions opt = child("break");
  opt.ownGroup = true;
  PipedRun run(opt);
  ASSERT_TRUE(run.readUntil("ready\n"));
  run.interrupt();
  EXPECT_EQ(run.finish().status, 10 + CTRL_BREAK_EVENT);
}

}  // namespace
