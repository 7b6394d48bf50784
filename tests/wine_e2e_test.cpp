// The cases of the Windows program alone, comparing console bytes, log
// records, files and exit statuses as the Linux end-to-end tests do. The
// Windows test program runs them on its own program, "Windows.Case/Windows"
// (under Wine here, as ctest's emulator). The few that need a Linux host to
// set them up (a drive letter of the Wine prefix, a terminal for Wine's
// console) run brimfold.exe under Wine from the Linux test program,
// "WineFromLinux.Case/Wine", each through cmd as it would start on Windows
// (tests/runner.h). The scenarios it shares with the Linux program are in
// e2e_shared_test.cpp.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <thread>

#include "program_output.h"
#include "runner.h"
#include "test_util.h"
#ifndef _WIN32
#include "tmux_session.h"
#endif

namespace {

namespace fs = testutil::fs;
using fs::path;
using testutil::HeldRun;
using testutil::kNote;
using testutil::listDir;
using testutil::menuText;
using testutil::messagesOf;
using testutil::PipedRun;
using testutil::startingWith;
using testutil::parseRecords;
using testutil::readFile;
using testutil::RunOptions;
using testutil::RunResult;
using testutil::sourcedMessages;
using testutil::TempDir;
using testutil::winPath;

// The length of the longest run of zero bytes in bytes.
std::size_t longestZeroRun(const std::string& bytes) {
  std::size_t longest = 0;
  std::size_t run = 0;
  for (const char c : bytes) {
    run = c == '\0' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

BRIMFOLD_E2E_SUITE(Windows, testutil::kWindowsOnly);
BRIMFOLD_E2E_SUITE(WineFromLinux, testutil::kWineHosted);

// A run of another Windows program, exe (a path as typed), with args, in the
// test's working folder and environment: under Wine from Linux through the
// loader, on Windows itself directly.
RunOptions windowsRun(const testutil::ProgramTest& t, const std::string& exe,
                      const std::vector<std::string>& args) {
  RunOptions opt = t.options({});
  if (t.runner().platform() == testutil::Platform::kWindows) {
    opt.program = exe;
    opt.argv0 = exe;
    opt.args = args;
  } else {
    opt.args = {exe};
    opt.args.insert(opt.args.end(), args.begin(), args.end());
  }
  return opt;
}

// cmd, as the system names it.
std::string cmdExe() {
  const char* comspec = std::getenv("ComSpec");
  return comspec != nullptr && *comspec != '\0' ? comspec : "cmd";
}

#ifndef _WIN32
// The program as cmd is told to start it.
std::string exeOf(const testutil::Runner& runner) { return winPath(runner.program()); }

// Waits, checking often, until ready() holds; false after a minute.
bool waitUntil(const std::function<bool()>& ready) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}
#endif

// What a run of two files of 1,000 bytes prints after its Note line.
constexpr const char* kTwoFilesOf1000 =
    "\rsample_1: 0 / 1,000 *\rsample_1: 1,000 / 1,000 *\rsample_1: 1,000 / 1,000 /"
    "\rsample_1: 1,000 / 1,000  \n"
    "\rsample_2: 0 / 1,000 *\rsample_2: 1,000 / 1,000 *\rsample_2: 1,000 / 1,000 /"
    "\rsample_2: 1,000 / 1,000  \n";

// And of one file of 3 bytes.
constexpr const char* kThreeBytes =
    "\rsample_1: 0 / 3 *\rsample_1: 3 / 3 *\rsample_1: 3 / 3 /\rsample_1: 3 / 3  \n";

// ---------------------------------------------------------------- batch mode

// With a trailing backslash, as PowerShell completes a folder name.
TEST_P(Windows, JapaneseFolderName) {
  const path data = tmp.path / testutil::utf8Path("日本語フォルダ");
  fs::create_directories(data);
  const RunResult r = run({"-d", typed(data) + "\\", "-n", "2", "-s", "1000"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, logLine() + kNote + kTwoFilesOf1000);
  EXPECT_EQ(fs::file_size(data / "sample_1"), 1000u);
  EXPECT_EQ(fs::file_size(data / "sample_2"), 1000u);
  const std::vector<std::string> m = messages();
  EXPECT_EQ(startingWith(m, {"dir="}),
            std::vector<std::string>{"dir=" + typed(data) + "\\, size=1000, num=2"});
  EXPECT_EQ(startingWith(m, {"FilePath: "}),
            (std::vector<std::string>{"FilePath: " + shown(data) + "//sample_1",
                                      "FilePath: " + shown(data) + "//sample_2"}));
}

// A second run into a folder that a run is writing says so and waits for it,
// as on Linux: the folder's mutex, whatever path names the folder. Its files
// then replace the first run's, whole.
TEST_P(Windows, SecondRunWaitsForTheFirst) {
  const path data = tmp.path / "data";
  fs::create_directories(data);
  // Held at its first print after the Note line, with sample_1 made.
  const std::string firstText = logLine() + kNote;
  HeldRun first(options({"-d", typed(data), "-n", "1", "-s", "3000000"}), firstText.size(),
                [&] { return fs::exists(data / "sample_1"); });
  const bool reached = first.held();

  const path home2 = otherHome("other_home");
  // By another spelling of the same folder.
  std::string lower = typed(data);
  std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
  std::string shownSlashes = lower;
  std::replace(shownSlashes.begin(), shownSlashes.end(), '\\', '/');
  const std::string waiting = testutil::waitingLine(shownSlashes);
  PipedRun second(optionsWithHome(home2, {"-d", lower, "-n", "2", "-s", "1000"}));
  const bool waits = second.readUntil(waiting) && !second.ended();
  const bool held = !first.ended();
  const RunResult firstResult = first.finish();
  const RunResult secondResult = second.finish();
  ASSERT_TRUE(reached) << "the first run made no sample_1";
  ASSERT_TRUE(held) << "the first run was not held mid-file";
  EXPECT_TRUE(waits) << secondResult.out;

  EXPECT_EQ(firstResult.status, 0);
  EXPECT_EQ(firstResult.out.substr(0, firstText.size()), firstText);
  EXPECT_TRUE(firstResult.out.ends_with("\rsample_1: 3,000,000 / 3,000,000  \n"))
      << firstResult.out;

  EXPECT_EQ(secondResult.status, 0);
  EXPECT_EQ(secondResult.out, logLineOf(home2) + waiting + kNote + kTwoFilesOf1000);
  EXPECT_EQ(startingWith(logMessagesOf(home2), {"Wait: ", "Errer: "}),
            (std::vector<std::string>{"Wait: another run is writing into " + shownSlashes,
                                      "Wait: the other run has ended"}));
  for (const char* name : {"sample_1", "sample_2"}) {
    const std::string bytes = readFile(data / name);
    EXPECT_EQ(bytes.size(), 1000u) << name;
    EXPECT_LT(longestZeroRun(bytes), 16u) << name;
  }
}

// The folder is held open for the run without delete sharing: moving it
// away under the run fails, and every file goes into it.
TEST_P(Windows, AFolderCannotBeMovedUnderARun) {
  const path data = tmp.path / "data";
  fs::create_directories(data);
  // Held at its first print after the Note line, with sample_1 made.
  HeldRun first(options({"-d", typed(data), "-n", "2", "-s", "3000000"}),
                (logLine() + kNote).size(), [&] { return fs::exists(data / "sample_1"); });
  const bool reached = first.held();
  const RunResult moved = testutil::runProgram(
      windowsRun(*this, cmdExe(), {"/c", "move", typed(data), typed(tmp.path / "moved")}));
  const bool held = !first.ended();
  const RunResult firstResult = first.finish();
  ASSERT_TRUE(reached) << "the run made no sample_1";
  ASSERT_TRUE(held) << "the run was not held mid-file";
  EXPECT_NE(moved.status, 0) << moved.out;
  EXPECT_FALSE(fs::exists(tmp.path / "moved"));
  EXPECT_EQ(firstResult.status, 0);
  EXPECT_EQ(listDir(data), (std::vector<std::string>{"sample_1", "sample_2"}));
  for (const char* name : {"sample_1", "sample_2"}) {
    EXPECT_EQ(fs::file_size(data / name), 3000000u) << name;
  }
}

#ifndef _WIN32
// The root folder ("\\" or "/") is the root of the current drive: the joined
// "//sample_1" goes to the system as "\\sample_1", not as the start of a
// network path. The console and the records keep the joined text.
TEST_P(WineFromLinux, TheRootFolderIsTheRootOfTheCurrentDrive) {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix == nullptr || *prefix == '\0') GTEST_SKIP() << "WINEPREFIX is unset";
  // A drive of the test's own, whose root is a folder of the test's own.
  const path root = tmp.path / "root";
  fs::create_directories(root);
  const path drive = path(prefix) / "dosdevices" / "q:";
  std::error_code ec;
  fs::remove(drive, ec);
  fs::create_directory_symlink(root, drive);
  for (const char* typed : {"\\", "/"}) {
    SCOPED_TRACE(typed);
    fs::remove_all(root / "sample_1");
    // The drive made current first, by cmd's own cd.
    std::vector<std::string> words = runner().throughCmd("cd", profile);
    words.insert(words.end(),
                 {"/d", "Q:\\&" + exeOf(runner()), "-d", typed, "-s", "12", "-n", "1"});
    const RunResult r = testutil::runProgram(runner().optionsOf(words, "", work, profile));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, logLine() + kNote +
                         "\rsample_1: 0 / 12 *\rsample_1: 12 / 12 *\rsample_1: 12 / 12 /"
                         "\rsample_1: 12 / 12  \n");
    EXPECT_EQ(startingWith(messages(), {"FilePath: ", "Errer: "}),
              std::vector<std::string>{"FilePath: //sample_1"});
    EXPECT_EQ(listDir(root), std::vector<std::string>{"sample_1"});
    EXPECT_EQ(fs::file_size(root / "sample_1", ec), 12u);
  }
  fs::remove(drive, ec);
}

// A program started without cmd logs into the profile folder of Wine's user,
// and each such run empties that log at its start: the tests that start one
// take turns, each holding this lock on the Wine prefix while it runs.
class ProfileLogTurn {
 public:
  explicit ProfileLogTurn(const path& prefix)
      : fd_(open((prefix / "brimfold_profile_log.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC,
                 0600)) {
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~ProfileLogTurn() {
    if (fd_ >= 0) close(fd_);
  }
  ProfileLogTurn(const ProfileLogTurn&) = delete;
  ProfileLogTurn& operator=(const ProfileLogTurn&) = delete;

 private:
  int fd_;
};

// Ctrl+C in the console while a file is written: the run stops before its
// next block, ends its progress line, records the unfinished file and how
// much of it was written, and ends with STATUS_CONTROL_C_EXIT (its low byte,
// 0x3A, is what Wine hands to Linux). The program is started without cmd,
// which the same Ctrl+C would end first; its log is then in the profile
// folder of Wine's user.
TEST_P(WineFromLinux, CtrlCLeavesARecordOfTheUnfinishedFile) {
  if (!testutil::tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix == nullptr || *prefix == '\0') GTEST_SKIP() << "WINEPREFIX is unset";
  const ProfileLogTurn turn(prefix);
  const path data = tmp.path / "data";
  fs::create_directories(data);
  // The shell outlives the Ctrl+C that the terminal also sends it, to say
  // how the program ended.
  RunOptions opt = options({});
  opt.args = {exeOf(runner()), "-d", typed(data), "-n", "2", "-s", "4000000000"};
  const std::string command =
      "trap true INT; " + testutil::terminalCommand(opt) + "; echo \"exit status $?\"; sleep 600";
  const testutil::TmuxSession term(command);
  std::error_code ec;
  ASSERT_TRUE(waitUntil([&] {
    const std::uintmax_t written = fs::file_size(data / "sample_1", ec);
    return !ec && written >= 20971520;
  })) << term.screen();
  term.press("C-c");
  ASSERT_TRUE(term.waitFor("exit status", 60)) << term.screen();
  const std::string screen = term.screen();
  EXPECT_NE(screen.find("exit status 58"), std::string::npos) << screen;
  // The progress line was ended: the status stands on a line of its own
  // (after the "^C" that the terminal echoes).
  EXPECT_NE(screen.find("\nexit status"), std::string::npos) << screen;
  const std::size_t at = screen.find("LogPath: C:");
  ASSERT_NE(at, std::string::npos) << screen;
  const std::string logText =
      readFile(path(prefix) / "drive_c" / screen.substr(at + 12, screen.find('\n', at) - at - 12));
  const std::vector<std::string> logged = messagesOf(parseRecords(logText));
  ASSERT_FALSE(logged.empty());
  const std::string last = logged.back();
  const std::string said = "Errer: interrupted by Ctrl+C: " + shown(data) + "/sample_1 holds ";
  ASSERT_EQ(last.rfind(said, 0), 0u) << last;
  const std::uintmax_t size = fs::file_size(data / "sample_1");
  EXPECT_EQ(last.substr(said.size()), std::to_string(size) + " of 4000000000 bytes");
  EXPECT_LT(size, 4000000000u);
  EXPECT_FALSE(fs::exists(data / "sample_2"));
}

// Ctrl+C at the menu's prompt, with an answer half-typed: the console drops
// the line, the read that Ctrl+C ends says interrupted, and the menu ends
// with the interruption's record alone, neither as if its input had run out
// nor acting on the answer. Started without cmd, as above. Wine's console
// never ends the read itself: it turns the key into the event, and the
// handler's CancelSynchronousIo ends the read once it has counted it. So
// the race of a real console, whose read ends before the handler has run,
// does not come up here; tests/console_utf16_test.cpp has it.
TEST_P(WineFromLinux, CtrlCAtTheMenuEndsItWithTheRecordAlone) {
  if (!testutil::tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix == nullptr || *prefix == '\0') GTEST_SKIP() << "WINEPREFIX is unset";
  const ProfileLogTurn turn(prefix);
  RunOptions opt = options({});
  opt.args = {exeOf(runner())};
  const std::string command =
      "trap true INT; " + testutil::terminalCommand(opt) + "; echo \"exit status $?\"; sleep 600";
  const testutil::TmuxSession term(command);
  const std::string prompt = "番号を入力してください:";
  ASSERT_TRUE(term.waitFor(prompt, 30)) << term.screen();
  term.press("0");
  ASSERT_TRUE(term.waitFor(prompt + "0")) << term.screen();
  term.press("C-c");
  ASSERT_TRUE(term.waitFor("exit status", 60)) << term.screen();
  const std::string screen = term.screen();
  EXPECT_NE(screen.find("exit status 58"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Note:"), std::string::npos) << screen;
  const std::size_t at = screen.find("LogPath: C:");
  ASSERT_NE(at, std::string::npos) << screen;
  const std::string logText =
      readFile(path(prefix) / "drive_c" / screen.substr(at + 12, screen.find('\n', at) - at - 12));
  EXPECT_EQ(startingWith(messagesOf(parseRecords(logText)),
                         {"Menu Answer = ", "Start: func brimfold", "Errer: "}),
            std::vector<std::string>{"Errer: interrupted by Ctrl+C"});
  EXPECT_TRUE(listDir(work).empty());
}

#endif  // _WIN32

// Ctrl+Break while a file is written, sent to the run's own process group
// as a console sends it: the run stops before its next block, records the
// unfinished file and how much of it was written, and ends with
// STATUS_CONTROL_C_EXIT. (Ctrl+C typed in a console is the Linux-hosted
// case above.)
TEST_P(Windows, CtrlBreakLeavesARecordOfTheUnfinishedFile) {
  const path data = tmp.path / "data";
  fs::create_directories(data);
  RunOptions opt = options({"-d", typed(data), "-n", "2", "-s", "4000000000"});
  opt.ownGroup = true;
  PipedRun run(opt);
  const bool reached = run.readUntil("sample_1: 20,971,520 / 4,000,000,000");
  run.interrupt();
  const RunResult r = run.finish();
  ASSERT_TRUE(reached) << r.out;
  EXPECT_EQ(static_cast<unsigned>(r.status), 0xC000013Au);
  // The progress line was ended.
  EXPECT_TRUE(r.out.ends_with("\n")) << r.out;
  const std::vector<std::string> m = messages();
  ASSERT_FALSE(m.empty());
  const std::string said = "Errer: interrupted by Ctrl+Break: " + shown(data) + "/sample_1 holds ";
  ASSERT_EQ(m.back().rfind(said, 0), 0u) << m.back();
  const std::intmax_t size = testutil::fileSize(data / "sample_1");
  EXPECT_EQ(m.back().substr(said.size()), std::to_string(size) + " of 4000000000 bytes");
  EXPECT_LT(size, 4000000000);
  EXPECT_EQ(size % 10485760, 0);  // whole blocks only
  EXPECT_FALSE(fs::exists(data / "sample_2"));
}

// The start-up's own checks, in a Windows process beside the program.
TEST_P(Windows, StartUpTurnsOffTheDiskDialogs) {
  const path checks = path(runner().built()).parent_path() / "windows_startup_test.exe";
  ASSERT_TRUE(fs::exists(checks)) << checks;
  const RunResult r = testutil::runProgram(windowsRun(*this, typed(checks), {}));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "2 passed, 0 failed\r\n");  // printf on Windows ends lines so
}

// A folder typed in the extended form names exactly that folder: "both."
// beside "both" is not taken for "both", as Windows' normalising of an
// ordinary path would. The console and the records show the path as the
// program holds it, "\" made "/".
TEST_P(Windows, TypedExtendedLengthFolder) {
  const path dotted = tmp.path / "both.";
  // The test's own calls name the folder in the extended form too, or the
  // system would take "both." for "both" (testutil's file helpers).
  ASSERT_TRUE(testutil::makeDirectories(dotted));
  fs::create_directories(tmp.path / "both");
  for (const std::string tail : {"", "\\"}) {
    SCOPED_TRACE(tail.empty() ? "as it is" : "with a trailing backslash");
    testutil::removeFile(dotted / "sample_1");
    const std::string extended = "\\\\?\\" + typed(dotted) + tail;
    const std::string displayed = "//?/" + shown(dotted) + (tail.empty() ? "" : "/");
    const RunResult r = run({"-d", extended, "-n", "1", "-s", "5"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, logLine() + kNote +
                         "\rsample_1: 0 / 5 *\rsample_1: 5 / 5 *\rsample_1: 5 / 5 /"
                         "\rsample_1: 5 / 5  \n");
    EXPECT_EQ(listDir(dotted), std::vector<std::string>{"sample_1"});
    EXPECT_EQ(testutil::fileSize(dotted / "sample_1"), 5);
    EXPECT_TRUE(listDir(tmp.path / "both").empty());
    const std::vector<std::string> m = messages();
    EXPECT_EQ(startingWith(m, {"dir="}),
              std::vector<std::string>{"dir=" + extended + ", size=5, num=1"});
    EXPECT_EQ(startingWith(m, {"FilePath: "}),
              std::vector<std::string>{"FilePath: " + displayed + "/sample_1"});
  }
}

// A USERPROFILE in the extended form: ".logs" is made in it and the log
// opened there; the path is shown with "/", as any other.
TEST_P(Windows, ExtendedLengthUserProfile) {
  profile = "\\\\?\\" + typed(home);
  const std::string log = "//?/" + shown(home) + "/.logs/brimfold_last.log";
  const RunResult r = run({"-n", "1", "-s", "3"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "LogPath: " + log + "\n" + kNote + kThreeBytes);
  const std::vector<std::string> m = messages();
  EXPECT_EQ(startingWith(m, {"LogPath: "}), std::vector<std::string>{"LogPath: " + log});
  EXPECT_EQ(startingWith(m, {"FilePath: "}),
            std::vector<std::string>{"FilePath: " + shown(work) + "/sample_1"});
}

// Paths beyond MAX_PATH (260): the folder of the files and the home folder,
// where the program makes ".logs" and opens its log. Wine takes long paths
// without the "\\?\" form too, so this shows that the form the program
// passes works, not that a stock Windows would refuse the plain one.
TEST_P(Windows, PathsLongerThan260Characters) {
  path deep = tmp.path;
  while (deep.string().size() <= 300) deep /= testutil::utf8Path(std::string(50, 'd') + "日本");
  const path data = deep / "data";
  home = deep / "home";
  profile = typed(home);
  // Past 260 characters through testutil's file helpers, which take any
  // length on Windows too.
  ASSERT_TRUE(testutil::makeDirectories(data));
  ASSERT_TRUE(testutil::makeDirectories(home));
  ASSERT_GT(typed(data / "sample_1").size(), 300u);

  const RunResult r = run({"-d", typed(data), "-n", "2", "-s", "3000"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, logLine() + kNote +
                       "\rsample_1: 0 / 3,000 *\rsample_1: 3,000 / 3,000 *"
                       "\rsample_1: 3,000 / 3,000 /\rsample_1: 3,000 / 3,000  \n"
                       "\rsample_2: 0 / 3,000 *\rsample_2: 3,000 / 3,000 *"
                       "\rsample_2: 3,000 / 3,000 /\rsample_2: 3,000 / 3,000  \n");
  EXPECT_EQ(listDir(data), (std::vector<std::string>{"sample_1", "sample_2"}));
  const std::string first = readFile(data / "sample_1");
  EXPECT_EQ(first.size(), 3000u);
  EXPECT_EQ(readFile(data / "sample_2").size(), 3000u);
  EXPECT_NE(first, readFile(data / "sample_2"));
  const std::vector<std::string> m = messages();
  EXPECT_EQ(startingWith(m, {"LogPath: "}), std::vector<std::string>{"LogPath: " + logPath()});
  EXPECT_EQ(startingWith(m, {"FilePath: "}),
            (std::vector<std::string>{"FilePath: " + shown(data) + "/sample_1",
                                      "FilePath: " + shown(data) + "/sample_2"}));
}

// Two runs with the same USERPROFILE, the second run from start to end
// while the first is under way: the first, held right after it has opened
// and emptied the log and written its first record there (its standard
// output has no room for its first line),
// appends its records after the second run's, at the end of the log as it
// is then, instead of writing over them from the offset where it stood.
// Both runs are whole in the log, the second's first. Records appended at
// the very same moment are not what this shows: Wine 8 itself now and then
// puts two such appends at one offset, which a real Windows does not.
TEST_P(Windows, TwoRunsShareTheLog) {
  const path dirs[] = {tmp.path / "a", tmp.path / "second_folder"};
  for (const path& d : dirs) fs::create_directories(d);
  const path log = home / ".logs/brimfold_last.log";
  fs::create_directories(log.parent_path());
  const std::string earlier = "an earlier run's records\n";
  testutil::writeFile(log, earlier);
  HeldRun first(options({"-d", typed(dirs[0]), "-n", "1500", "-s", "1"}), 0,
                [&] { return !readFile(log).starts_with(earlier); });
  const bool emptied = first.held();
  const RunResult second = run({"-d", typed(dirs[1]), "-n", "1500", "-s", "1"});
  const bool held = !first.ended();
  const RunResult firstResult = first.finish();
  ASSERT_TRUE(emptied) << "the first run did not empty the log";
  ASSERT_TRUE(held) << "the first run was not held";

  EXPECT_EQ(firstResult.status, 0);
  EXPECT_EQ(second.status, 0);
  for (const path& d : dirs) EXPECT_EQ(listDir(d).size(), 1500u);
  const std::string text = readFile(log);
  EXPECT_EQ(text.find('\0'), std::string::npos);
  // Every line a whole record (parseRecords reports any other line).
  const std::vector<std::string> m = startingWith(messagesOf(parseRecords(text)), {"FilePath: "});
  std::vector<std::string> expected;
  for (int run = 1; run >= 0; --run) {
    for (int i = 1; i <= 1500; ++i) {
      expected.push_back("FilePath: " + shown(dirs[run]) + "/" + testutil::sampleName(i, 4));
    }
  }
  EXPECT_EQ(m, expected);
}

#ifndef _WIN32
// A drive letter of the Wine prefix for a folder of the test's own, for as
// long as the test runs: a Windows path that starts at the root of the
// current drive ("\.logs") then lands in it, not in the host's "/".
struct WineDrive {
  path link;
  char letter = 0;
  explicit WineDrive(const path& root) {
    const char* prefix = std::getenv("WINEPREFIX");
    const char* userHome = std::getenv("HOME");
    const path devices = (prefix != nullptr && *prefix != '\0') ? path(prefix) / "dosdevices"
                         : userHome != nullptr ? path(userHome) / ".wine/dosdevices"
                                               : path();
    // Other runs may hold letters of their own; symlink() takes a free one
    // or fails.
    for (char c = 'y'; c >= 'm' && letter == 0; --c) {
      const path candidate = devices / (std::string(1, c) + ":");
      if (symlink(root.c_str(), candidate.c_str()) == 0) {
        link = candidate;
        letter = static_cast<char>(c - 'a' + 'A');
      }
    }
  }
  ~WineDrive() {
    if (letter != 0) unlink(link.c_str());
  }
  WineDrive(const WineDrive&) = delete;
  WineDrive& operator=(const WineDrive&) = delete;
};

// cmd cannot hold an empty variable: "set USERPROFILE=" removes it, which is
// the same to the program. The log then goes to "/.logs", the root of the
// current drive, which Wine's Z: would put in the host's root directory:
// the run's working folder is on a drive of the test's own instead.
TEST_P(WineFromLinux, NoUserProfile) {
  const path root = tmp.path / "drive";
  const WineDrive drive(root);
  ASSERT_NE(drive.letter, 0) << "no free drive letter in the Wine prefix";
  work = root / "work";
  fs::create_directories(work);
  const std::string shownWork = std::string(1, drive.letter) + ":/work";
  profile = "";
  const RunResult r = run({"-n", "1", "-s", "3"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(fs::file_size(work / "sample_1"), 3u);
  EXPECT_EQ(r.out, "LogPath: /.logs/brimfold_last.log\n" + kNote + kThreeBytes);
  // The missing profile goes to standard error, before the log is open.
  EXPECT_EQ(sourcedMessages(parseRecords(r.err)),
            std::vector<std::string>{"run_log.cpp: Errer: %userprofile% is not defined"});
  const std::vector<std::string> m =
      messagesOf(parseRecords(readFile(root / ".logs/brimfold_last.log")));
  EXPECT_EQ(startingWith(m, {"LogPath: "}),
            std::vector<std::string>{"LogPath: /.logs/brimfold_last.log"});
  EXPECT_EQ(startingWith(m, {"FilePath: "}),
            std::vector<std::string>{"FilePath: " + shownWork + "/sample_1"});
}

#endif  // _WIN32

// ---------------------------------------------------------------- menu mode

// A folder typed at the menu that the system cannot be given as it is: a
// NUL byte would cut the path short before the existing file "v" (which
// would then be overwritten), and bytes that are no UTF-8 would become
// U+FFFD and an unrelated "path not found". Nothing is written anywhere.
TEST_P(Windows, MenuFolderTheSystemCannotTake) {
  const path file = tmp.path / "v";
  testutil::writeFile(file, "keep");
  struct Case {
    std::string typed;
    const char* wording;
  };
  const Case kCases[] = {
      {typed(file) + std::string("\0sub", 4), "invalid argument"},
      {typed(file) + "\\\xFF\x93\xFA", "not valid UTF-8"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.wording);
    const RunResult r = run({}, "1\r\n" + c.typed + "\r\n3\r\n2\r\n0\r\nq\r\n");
    EXPECT_EQ(r.status, 1);
    std::string shown = c.typed;
    std::replace(shown.begin(), shown.end(), '\\', '/');
    std::string expected =
        logLine() + menu() +
        "作成先ディレクトリのパスを入力してください:" + menuText(shown, "10,485,760", "10") +
        "作成個数を入力してください:" + menuText(shown, "10,485,760", "2") + kNote;
    for (const char* name : {"sample_1", "sample_2"}) {
      expected += "'" + shown + "/" + name + "' の作成に失敗しました\n";
    }
    EXPECT_EQ(r.out, expected + menuText(shown, "10,485,760", "2"));
    // The records show a NUL byte escaped.
    std::string recorded = shown;
    if (const std::size_t nul = recorded.find('\0'); nul != std::string::npos) {
      recorded.replace(nul, 1, "\\x00");
    }
    EXPECT_EQ(startingWith(messages(), {"Errer: "}),
              (std::vector<std::string>{
                  "Errer: open " + recorded + "/sample_1: " + c.wording,
                  "Errer: open " + recorded + "/sample_2: " + c.wording,
              }));
    EXPECT_EQ(readFile(file), "keep");
    // Under Wine from Linux the program is run from a copy beside them.
    std::vector<std::string> names = {"home", "v", "work"};
    if (runner().platform() == testutil::Platform::kWine)
      names.insert(names.begin(), "brimfold.exe");
    EXPECT_EQ(listDir(tmp.path), names);
    EXPECT_TRUE(listDir(work).empty());
  }
}

#ifndef _WIN32
// In Wine's console the program writes with WriteConsoleW and reads with
// ReadConsoleW; tmux gives Wine the terminal its console draws on.
TEST_P(WineFromLinux, MenuInTheConsole) {
  if (!testutil::tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  const path data = tmp.path / "日本語フォルダ";
  fs::create_directories(data);
  const std::string command =
      testutil::terminalCommand(options({})) + "; echo \"exit status $?\"; sleep 600";
  const testutil::TmuxSession term(command);

  ASSERT_TRUE(term.waitFor("番号を入力してください:", 30)) << term.screen();
  EXPECT_NE(term.screen().find("1) 作成先    : " + shown(work)), std::string::npos)
      << term.screen();

  ASSERT_TRUE(term.play({
      {"1", "作成先ディレクトリのパスを入力してください:"},
      {typed(data), "1) 作成先    : " + shown(data)},
      {"3", "作成個数を入力してください:"},
      {"2", "3) 作成個数  : 2"},
      {"2", "[B/KB/MB/GB/TB]:"},
      {"KB", "サイズを入力してください:"},
      {"5", "2) 作成サイズ: 5,120"},
      {"0", "sample_2: 5,120 / 5,120"},
  }));
  // "\r" took each file's line back to its start, so only the last state of
  // each line is left.
  const std::string shown = term.screen();
  EXPECT_NE(shown.find("sample_1: 5,120 / 5,120\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("5,120 *"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("5,120 /\n"), std::string::npos) << shown;
  EXPECT_EQ(fs::file_size(data / "sample_1"), 5120u);
  EXPECT_EQ(fs::file_size(data / "sample_2"), 5120u);

  EXPECT_TRUE(term.play({{"q", "exit status 1"}}));
  EXPECT_TRUE(testutil::hasMessage(messages(), "Menu Answer = q"));
}

#endif  // _WIN32

}  // namespace
