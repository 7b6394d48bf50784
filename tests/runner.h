// The one way the end-to-end tests start the program: each test program
// runs the program of its own build, the Linux, arm64 or Windows one (here
// arm64 and Windows under ctest's emulator, qemu-user and Wine, which this
// build's programs then also run under), and the Linux test program also
// runs brimfold.exe under Wine for the few cases only a Linux host can set
// up. A Runner turns arguments into its platform's command (RunOptions),
// which starts as processes.h does: runProgram, PipedRun or HeldRun.
// ProgramTest is the fixture every end-to-end test builds on.
//
// Which platforms a case runs on is said once, where the case is, by a set
// of them (kLinuxOnly and so on): a suite's TEST_Ps run on its set
// (BRIMFOLD_E2E_SUITE, or BRIMFOLD_E2E_INSTANTIATE for a fixture of its
// own), and a row of a table names its own, whether each row is a test of
// its own (registerRows) or the rows are the cases of one test (rowsOn). A
// test program takes the ones of its own platform. Every such test's name
// ends with the platform it runs on, "/Linux", "/Arm64", "/Windows" or
// "/Wine"; the last give their tests the ctest label wine (CMakeLists.txt),
// which ./test's Windows step runs.
//
// Where the Windows program is for the Linux-hosted cases comes from the
// environment: BRIMFOLD_EXE and BRIMFOLD_WINE, brimfold.exe and the Wine
// loader (scripts/check_windows.sh sets both). Such a test skips without
// them and says why.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "wtf8.h"
#endif

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "processes.h"
#include "program_output.h"
#include "test_util.h"

namespace testutil {

// Where a case's program runs: the Linux program (x86-64, or any Linux
// but arm64), the arm64 one, the Windows one, each run by the test program
// of its own build on its own system (here arm64 and Windows under their
// emulators); and the Windows program under Wine, run by the Linux test
// program, for the few cases only a Linux host can set up.
enum class Platform { kLinux, kArm64, kWindows, kWine };

// The platform of this test program's own build.
#if defined(_WIN32)
inline constexpr Platform kThisPlatform = Platform::kWindows;
#elif defined(__aarch64__)
inline constexpr Platform kThisPlatform = Platform::kArm64;
#else
inline constexpr Platform kThisPlatform = Platform::kLinux;
#endif

// "Linux", "Arm64", "Windows" or "Wine": the last part of a parameterised
// test's name.
inline std::string platformName(Platform platform) {
  switch (platform) {
    case Platform::kLinux: return "Linux";
    case Platform::kArm64: return "Arm64";
    case Platform::kWindows: return "Windows";
    case Platform::kWine: return "Wine";
  }
  return "?";
}

// For INSTANTIATE_TEST_SUITE_P: names each instance by its platform.
struct PlatformName {
  std::string operator()(const ::testing::TestParamInfo<Platform>& info) const {
    return platformName(info.param);
  }
};

// The platforms a suite or a row of a table runs on.
struct Platforms {
  unsigned bits;
  constexpr bool has(Platform platform) const {
    return ((bits >> static_cast<unsigned>(platform)) & 1u) != 0;
  }
  constexpr Platforms operator|(Platforms other) const { return {bits | other.bits}; }
};

constexpr Platforms only(Platform platform) { return {1u << static_cast<unsigned>(platform)}; }

// The Linux x86-64 build alone (what only it can set up: tmux, namespaces,
// strace, limits), the Windows build alone, both Linux builds, every build.
// A set that holds kWine runs that case under Wine from the Linux build.
inline constexpr Platforms kLinuxOnly = only(Platform::kLinux);
inline constexpr Platforms kWindowsOnly = only(Platform::kWindows);
inline constexpr Platforms kWineHosted = only(Platform::kWine);
inline constexpr Platforms kLinuxPrograms = only(Platform::kLinux) | only(Platform::kArm64);
inline constexpr Platforms kEveryPlatform = kLinuxPrograms | kWindowsOnly;

// The platforms of a set that this test program runs: its own, and Wine's
// from the Linux build.
inline std::vector<Platform> platformsIn(Platforms set) {
  std::vector<Platform> in;
  if (set.has(kThisPlatform)) in.push_back(kThisPlatform);
  if (kThisPlatform == Platform::kLinux && set.has(Platform::kWine)) in.push_back(Platform::kWine);
  return in;
}

// The rows of a table (each with its platforms in on) that run on platform.
template <typename Row, std::size_t N>
std::vector<Row> rowsOn(Platform platform, const Row (&rows)[N]) {
  std::vector<Row> on;
  for (const Row& row : rows) {
    if (row.on.has(platform)) on.push_back(row);
  }
  return on;
}

inline std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

// Wine shows the Linux file system as drive Z:.
inline std::string winPath(const fs::path& p) {
  std::string text = "Z:" + p.string();
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

// A Windows path with "/" for "\", as the Windows program shows paths.
inline std::string slashed(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// The environment of each run under Wine: the Wine prefix and the user come
// from the test's own environment, the rest is fixed.
inline std::vector<std::string> wineEnvironment() {
  std::vector<std::string> env = {
      "PATH=/usr/bin:/bin",
      // Wine reads Linux arguments in the locale's character set; in the C
      // locale a Japanese argument would arrive garbled.
      "LANG=C.UTF-8",
      "TZ=Asia/Tokyo",
      // Wine's own diagnostics would mix with the program's standard error.
      "WINEDEBUG=-all",
      "WINEDLLOVERRIDES=mscoree,mshtml=",
  };
  for (const char* name : {"HOME", "USER", "WINEPREFIX", "WINESERVER", "XDG_RUNTIME_DIR"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  return env;
}

// The words of the emulator this build's programs run under here
// (BRIMFOLD_EMULATOR, from the toolchain), empty on their own system.
inline std::vector<std::string> emulatorWords() {
  std::vector<std::string> words;
  std::string word;
  for (const char c : std::string(BRIMFOLD_EMULATOR) + " ") {
    if (c != ' ') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

#ifdef _WIN32
// brimfold.exe beside this test program, where the build puts both.
inline std::string windowsProgram() {
  std::wstring self(32768, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  const std::wstring dir = self.substr(0, self.find_last_of(L"\\/") + 1);
  return utf16ToWtf8(std::u16string(dir.begin(), dir.end())) + "brimfold.exe";
}

// This process's environment, with home as USERPROFILE (unset when empty):
// a Windows program needs more of its environment than a POSIX one
// (SystemRoot, TEMP), and under Wine the prefix's own variables.
inline std::vector<std::string> windowsEnvironment(const std::string& home) {
  std::vector<std::string> env;
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    const std::string text =
        utf16ToWtf8(std::u16string_view(reinterpret_cast<const char16_t*>(entry)));
    std::string name = text.substr(0, text.find('=', 1));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (name != "USERPROFILE") env.push_back(text);
  }
  FreeEnvironmentStringsW(block);
  if (!home.empty()) env.push_back("USERPROFILE=" + home);
  return env;
}
#else
// Only a Windows test program runs the Windows program itself.
inline std::string windowsProgram() { return {}; }
inline std::vector<std::string> windowsEnvironment(const std::string&) { return {}; }
#endif

class Runner {
 public:
  // The program of platform, for a test whose files are under dir (the
  // Windows program under Wine is copied there, to a path without spaces
  // that cmd can take unquoted). unavailable() says why it cannot run, if
  // it cannot.
  Runner(Platform platform, const fs::path& dir) : platform_(platform) {
    switch (platform) {
      case Platform::kLinux:
      case Platform::kArm64:
        program_ = BRIMFOLD_BIN;
        built_ = program_;
        emulator_ = emulatorWords();
        break;
      case Platform::kWindows:
        program_ = windowsProgram();
        built_ = program_;
        break;
      case Platform::kWine:
        built_ = environmentValue("BRIMFOLD_EXE");
        loader_ = environmentValue("BRIMFOLD_WINE");
        if (built_.empty() || loader_.empty()) {
          unavailable_ =
              "BRIMFOLD_EXE and BRIMFOLD_WINE are unset; ./test sets them once brimfold.exe is "
              "built and Wine is ready";
        } else {
          program_ = (dir / "brimfold.exe").string();
          fs::copy_file(built_, program_);
        }
        break;
    }
  }

  Platform platform() const { return platform_; }
  // Whether the program is the Windows one, on Windows or under Wine.
  bool windows() const { return platform_ == Platform::kWindows || platform_ == Platform::kWine; }
  const std::string& unavailable() const { return unavailable_; }
  // The file the program is run from; for Wine, the copy in the test's folder.
  const std::string& program() const { return program_; }
  // The program where it was built, beside the build's other programs.
  const std::string& built() const { return built_; }

  // A path as it is typed for the program, in its arguments and answers.
  std::string typed(const fs::path& p) const {
    if (platform_ == Platform::kWine) return winPath(p);
    return p.string();
  }
  // A path as the program shows it on its console and in its records: under
  // Windows, "\" made "/".
  std::string shown(const fs::path& p) const {
    if (platform_ == Platform::kWine) return "Z:" + p.string();
    if (platform_ == Platform::kWindows) return slashed(p.string());
    return p.string();
  }
  // The log's path as the program shows it, for the home folder home.
  std::string logPath(const fs::path& home) const {
    return shown(home) + "/.logs/brimfold_last.log";
  }

  // The command that starts the program with args: the file to execute,
  // then its argv. home is the home folder as typed for the program (HOME,
  // or USERPROFILE on Windows; under Wine cmd sets it: Wine sets it from its
  // prefix for a process started from Linux, but one started by cmd gets
  // cmd's environment; an empty one is unset, as cmd cannot hold an empty
  // variable). argv0 is the name the program is started by, its path when
  // empty; under Wine cmd passes the Windows program's name on as typed.
  std::vector<std::string> command(const std::vector<std::string>& args, const std::string& home,
                                   const std::string& argv0 = "") const {
    std::vector<std::string> words;
    const std::string name = argv0.empty() ? program_ : argv0;
    switch (platform_) {
      case Platform::kLinux:
      case Platform::kArm64:
        if (emulator_.empty()) {
          words = {program_, name};
        } else {
          // qemu-user starts the program under the name it is given.
          words = {emulator_[0]};
          words.insert(words.end(), emulator_.begin(), emulator_.end());
          words.insert(words.end(), {"-0", name, program_});
        }
        break;
      case Platform::kWindows: words = {program_, name}; break;
      case Platform::kWine: words = throughCmd(winPath(program_), home); break;
    }
    words.insert(words.end(), args.begin(), args.end());
    return words;
  }

  // Under Wine from Linux, the command that has cmd set USERPROFILE to home
  // (as in command()) and then run what: a program, a batch file or one of
  // cmd's own commands, a word without blanks, which Wine hands to cmd as it
  // is. The words of its arguments follow.
  std::vector<std::string> throughCmd(const std::string& what, const std::string& home) const {
    return {loader_, loader_, "cmd", "/c", "set", "USERPROFILE=" + home + "&" + what};
  }

  // The environment of a run with the home folder home (as in command()).
  std::vector<std::string> environment(const std::string& home) const {
    switch (platform_) {
      case Platform::kWine: return wineEnvironment();
      case Platform::kWindows: return windowsEnvironment(home);
      default: return {"HOME=" + home, "PATH=/usr/bin:/bin", "TZ=Asia/Tokyo"};
    }
  }

  // The name the program gives itself in its help text when started by
  // argv0 (as in command()).
  std::string helpName(const std::string& argv0 = "") const {
    if (platform_ == Platform::kWine) return winPath(program_);
    return argv0.empty() ? program_ : argv0;
  }

  // A run with args and input in the folder cwd with the home folder home
  // (as in command()).
  RunOptions options(const std::vector<std::string>& args, std::string input, const fs::path& cwd,
                     const std::string& home, const std::string& argv0 = "") const {
    return optionsOf(command(args, home, argv0), std::move(input), cwd, home);
  }

  // The same for a command's words as command() or throughCmd() makes them.
  RunOptions optionsOf(const std::vector<std::string>& words, std::string input,
                       const fs::path& cwd, const std::string& home) const {
    RunOptions opt;
    opt.program = words[0];
    opt.argv0 = words[1];
    opt.args.assign(words.begin() + 2, words.end());
    opt.cwd = cwd.string();
    opt.env = environment(home);
    opt.input = std::move(input);
    return opt;
  }

 private:
  Platform platform_;
  std::string program_;
  std::string built_;
  std::string loader_;
  std::vector<std::string> emulator_;
  std::string unavailable_;
};

// A record of a system failure under Windows: the prefix, then Windows'
// (here Wine's) own wording, on one line, and not the number the program
// falls back to.
inline void expectSystemMessage(const std::string& message, const std::string& prefix) {
  ASSERT_EQ(message.rfind(prefix, 0), 0u) << message;
  const std::string text = message.substr(prefix.size());
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
  EXPECT_NE(text.rfind("error ", 0), 0u) << text;
}

// A failure record: the prefix, then the reason: on Linux the program's own
// wording, which is linuxWording; under Windows the system's.
inline void expectFailure(const Runner& runner, const std::string& message,
                          const std::string& prefix, const std::string& linuxWording) {
  if (runner.windows()) {
    expectSystemMessage(message, prefix);
  } else {
    EXPECT_EQ(message, prefix + linuxWording);
  }
}

// The fixture of the end-to-end tests: a temporary folder with a working
// folder and a home folder in it, and the runner of the platform that
// SetUp() hands to start(), that of the suite's instance (PlatformTest) or
// of the table's row (RowTest). Every run starts in work; run() runs the
// program to its end there. Its members are public, so that the checks of
// a table's rows (registerRows) can be plain functions.
class ProgramTest : public ::testing::Test {
 public:
  TempDir tmp;
  fs::path work = tmp.path / "work";
  fs::path home = tmp.path / "home";
  // The home folder as the program is given it: HOME, or USERPROFILE for
  // the Windows program ("" leaves it unset there).
  std::string profile;

  const Runner& runner() const { return *runner_; }
  // A path as typed for the program and as it shows it (Runner's).
  std::string typed(const fs::path& p) const { return runner_->typed(p); }
  std::string shown(const fs::path& p) const { return runner_->shown(p); }

  // A run with args and input, with the home folder profile; argv0 as in
  // Runner::command().
  RunOptions options(const std::vector<std::string>& args, std::string input = "",
                     const std::string& argv0 = "") const {
    return runner_->options(args, std::move(input), work, profile, argv0);
  }
  // The same with the home folder other, for a run with a log of its own.
  RunOptions optionsWithHome(const fs::path& other, const std::vector<std::string>& args,
                             std::string input = "") const {
    return runner_->options(args, std::move(input), work, typed(other));
  }
  // Runs the program with args and input to its end.
  RunResult run(const std::vector<std::string>& args, std::string input = "") const {
    return runProgram(options(args, std::move(input)));
  }

  // A home folder beside home (tmp/name), made if it is missing.
  fs::path otherHome(const char* name) const {
    const fs::path other = tmp.path / name;
    fs::create_directories(other);
    return other;
  }

  // The log's path as the program shows it, and its "LogPath: " line.
  std::string logPath() const { return runner_->logPath(home); }
  std::string logLine() const { return logLineOf(home); }
  // The "LogPath: " line of a run with the home folder other.
  std::string logLineOf(const fs::path& other) const {
    return "LogPath: " + runner_->logPath(other) + "\n";
  }
  // The records of the log in home, and their messages; a line of the log
  // that is no record fails the test.
  std::vector<Record> records() const {
    return parseRecords(readFile(home / ".logs/brimfold_last.log"));
  }
  std::vector<std::string> messages() const { return messagesOf(records()); }
  // The messages of the log of a run with the home folder other.
  std::vector<std::string> logMessagesOf(const fs::path& other) const {
    return messagesOf(parseRecords(readFile(other / ".logs/brimfold_last.log")));
  }
  // The menu with the working folder and size and num as it shows them.
  std::string menu(const std::string& size = "10,485,760", const std::string& num = "10") const {
    return menuText(shown(work), size, num);
  }

 protected:
  // Picks the platform's program; skips the test when it is not configured.
  void start(Platform platform) {
    runner_ = std::make_unique<Runner>(platform, tmp.path);
    if (!runner_->unavailable().empty()) GTEST_SKIP() << runner_->unavailable();
    fs::create_directories(work);
    fs::create_directories(home);
    profile = runner_->typed(home);
  }

 private:
  std::unique_ptr<Runner> runner_;
};

// A suite whose tests run on each platform of a set: "Suite.Case/Linux",
// ".../Arm64", ".../Wine". A fixture of its own derives from it, and its
// SetUp() calls this one's.
class PlatformTest : public ProgramTest, public ::testing::WithParamInterface<Platform> {
 public:
  void SetUp() override { start(GetParam()); }
};

// Has the TEST_Ps of suite, a PlatformTest, run on the platforms named; in
// a test program of another platform it has no instance.
#define BRIMFOLD_E2E_INSTANTIATE(suite, platforms)                                           \
  GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(suite);                                      \
  INSTANTIATE_TEST_SUITE_P(, suite, ::testing::ValuesIn(::testutil::platformsIn(platforms)), \
                           ::testutil::PlatformName())

// Defines the suite suite, a PlatformTest with nothing of its own, whose
// TEST_Ps run on the platforms named.
#define BRIMFOLD_E2E_SUITE(suite, platforms)        \
  class suite : public ::testutil::PlatformTest {}; \
  BRIMFOLD_E2E_INSTANTIATE(suite, platforms)

// One row of a table as a test of its own on one platform (registerRows).
template <typename Row>
class RowTest : public ProgramTest {
 public:
  using Check = void (*)(ProgramTest& test, const Row& row);
  RowTest(Platform platform, const Row& row, Check check)
      : platform_(platform), row_(row), check_(check) {}
  void SetUp() override { start(platform_); }
  void TestBody() override { check_(*this, row_); }

 private:
  Platform platform_;
  const Row& row_;
  Check check_;
};

// Registers each row of rows as a test of its own, "suite.<row.name>/Linux"
// and so on, on each platform its member on names; the test is check(test,
// row) in a fresh fixture started on that platform. For a namespace-scope
// initializer after the table; file and line are where the table is.
template <typename Row, std::size_t N>
bool registerRows(const char* suite, const Row (&rows)[N], typename RowTest<Row>::Check check,
                  const char* file, int line) {
  for (const Row& row : rows) {
    for (const Platform platform : platformsIn(row.on)) {
      const std::string name = std::string(row.name) + "/" + platformName(platform);
      ::testing::RegisterTest(suite, name.c_str(), nullptr, nullptr, file, line,
                              [platform, &row, check]() -> ProgramTest* {
                                return new RowTest<Row>(platform, row, check);
                              });
    }
  }
  return true;
}

}  // namespace testutil
