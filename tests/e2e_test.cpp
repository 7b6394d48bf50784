// Runs the built program in a temporary directory with a temporary HOME and
// compares exact console bytes, log records, files and exit statuses: the
// Linux program's own cases (tests/runner.h). Those of E2E and Menu run on
// both Linux builds, the native one and the arm64 one under qemu; those of
// NativeProgram and Hostile on the native build alone, as under qemu they
// would measure qemu. The scenarios that the Windows program shares are in
// e2e_shared_test.cpp.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#ifdef __linux__
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#endif
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

#include "program_output.h"
#include "runner.h"
#include "test_util.h"

namespace {

using namespace std::string_literals;
using testutil::fs::path;
using testutil::helpFor;
using testutil::kNote;
using testutil::listDir;
using testutil::looksRandom;
using testutil::menuText;
using testutil::hasMessage;
using testutil::messagesOf;
using testutil::parseRecords;
using testutil::Platform;
using testutil::readFile;
using testutil::Record;
using testutil::RunOptions;
using testutil::RunResult;
using testutil::HeldRun;
using testutil::PipedRun;
using testutil::sourcedMessages;
using testutil::startingWith;
using testutil::TempDir;
using testutil::waitingLine;

// A bash script with $0 the program, $W the working directory and $H the
// home directory, for what only a shell makes for real (>&-, | head,
// ulimit); for the native program, which the shell runs itself.
RunResult runScript(const testutil::ProgramTest& t, const std::string& script) {
  RunOptions opt = t.options({});
  opt.program = "/bin/bash";
  opt.argv0 = "bash";
  opt.args = {"-c", script, t.runner().program()};
  opt.env.push_back("W=" + t.work.string());
  opt.env.push_back("H=" + t.home.string());
  return testutil::runProgram(opt);
}

// What a run of 20,000,000-byte files prints of its sample_1 up to the
// "/" of the first block, after the Note line.
constexpr const char* kFirstBlock =
    "\rsample_1: 0 / 20,000,000 *\rsample_1: 10,485,760 / 20,000,000 *"
    "\rsample_1: 10,485,760 / 20,000,000 /";

// What a run of one file of 1,000 bytes prints after its Note line.
constexpr const char* kThousandBytes =
    "\rsample_1: 0 / 1,000 *\rsample_1: 1,000 / 1,000 *\rsample_1: 1,000 / 1,000 /"
    "\rsample_1: 1,000 / 1,000  \n";

// A run into dir of files of 20,000,000 bytes, with args after
// "-d dir -s 20000000" and the home folder other, held once the first
// block of its sample_1 is written: it waits to print that the block is
// done. inChild as in RunOptions.
HeldRun heldInFirstBlock(const testutil::ProgramTest& t, const path& dir,
                         std::vector<std::string> args, const path& other,
                         std::function<void()> inChild = {}) {
  args.insert(args.begin(), {"-d", dir.string(), "-s", "20000000"});
  RunOptions opt = t.optionsWithHome(other, args);
  opt.inChild = std::move(inChild);
  return HeldRun(opt, (t.logLineOf(other) + kNote + kFirstBlock).size(),
                 testutil::fileHolds(dir / "sample_1", 10485760));
}

// The Linux program's cases, each run by the native build and by the arm64
// build under qemu: "E2E.Case/Linux", "E2E.Case/Arm64".
BRIMFOLD_E2E_SUITE(E2E, testutil::kLinuxPrograms);

// The cases that only the native build runs: they start the program from a
// shell, which cannot start the arm64 one, or they measure what under
// qemu-user would be qemu's (its memory, its handling of signals,
// descriptors, locks and paths) rather than the program's.
BRIMFOLD_E2E_SUITE(NativeProgram, testutil::kLinuxOnly);

// ---------------------------------------------------------------- batch mode

TEST_P(E2E, DirectoryTextIsCleaned) {
  struct Case {
    const char* dir;
    const char* where;   // relative to the working directory
    const char* prefix;  // of the paths in the console lines and records
  };
  const Case kCases[] = {
      {"\"sub\\inner\"", "sub/inner", "sub/inner/"},
      {"sub/inner/", "sub/inner", "sub/inner//"},
      {"", ".", ""},      // an empty directory is the working directory
      {"\"\"", ".", ""},  // so is one that is empty once the quotes are gone
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.dir);
    TempDir cwd;
    testutil::fs::create_directories(cwd.path / "sub/inner");
    RunOptions opt = options({"-d=" + std::string(c.dir), "-n", "2", "-s", "7"});
    opt.cwd = cwd.path.string();
    const RunResult r = testutil::runProgram(opt);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(listDir(cwd.path / c.where).size() - (std::string(c.where) == "." ? 1 : 0), 2u);
    EXPECT_EQ(testutil::fs::file_size(cwd.path / c.where / "sample_2"), 7u);
    const std::vector<std::string> m = messages();
    EXPECT_EQ(startingWith(m, {"dir="}),
              std::vector<std::string>{"dir=" + std::string(c.dir) + ", size=7, num=2"});
    EXPECT_EQ(startingWith(m, {"FilePath: "}),
              (std::vector<std::string>{"FilePath: " + std::string(c.prefix) + "sample_1",
                                        "FilePath: " + std::string(c.prefix) + "sample_2"}));
  }
}

// A file-size limit makes writes fail for real: the first write past it is
// cut short, the next one fails with EFBIG. Each failure is shown after the
// block it cut short and recorded right after the path it is about, and the
// run goes on with the next file.
TEST_P(E2E, WriteFailures) {
  struct Case {
    const char* name;
    std::vector<std::string> args;  // after "-d="
    long limit;                     // the file-size limit; the console and the log are files too
    std::string out;                // after the Note line
    std::vector<std::string> records;
    std::vector<std::string> files;  // each holds the limit
  };
  const Case kCases[] = {
      // The second block is filled and fails as it is written.
      {"in the second block",
       {"-n", "2", "-s", "15000000"},
       12000000,
       "\rsample_1: 0 / 15,000,000 *\rsample_1: 10,485,760 / 15,000,000 *"
       "\rsample_1: 10,485,760 / 15,000,000 /\rsample_1: 10,485,760 / 15,000,000  "
       "\rsample_1: 15,000,000 / 15,000,000 *\rsample_1: 15,000,000 / 15,000,000 /\n"
       "'sample_1' への書き込みに失敗しました\n"
       "\rsample_2: 0 / 15,000,000 *\rsample_2: 10,485,760 / 15,000,000 *"
       "\rsample_2: 10,485,760 / 15,000,000 /\rsample_2: 10,485,760 / 15,000,000  "
       "\rsample_2: 15,000,000 / 15,000,000 *\rsample_2: 15,000,000 / 15,000,000 /\n"
       "'sample_2' への書き込みに失敗しました\n",
       {"FilePath: sample_1", "Errer: write sample_1: file too large", "FilePath: sample_2",
        "Errer: write sample_2: file too large"},
       {"sample_1", "sample_2"}},
      {"in the first block",
       {"-n", "1", "-s", "10485761"},
       5000000,
       "\rsample_1: 0 / 10,485,761 *\rsample_1: 10,485,760 / 10,485,761 *"
       "\rsample_1: 10,485,760 / 10,485,761 /\n"
       "'sample_1' への書き込みに失敗しました\n",
       {"FilePath: sample_1", "Errer: write sample_1: file too large"},
       {"sample_1"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testutil::fs::remove_all(work);
    testutil::fs::create_directories(work);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "-d=");
    RunOptions opt = options(args);
    opt.fileSizeLimit = c.limit;
    const RunResult r = testutil::runProgram(opt);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, logLine() + kNote + c.out);
    EXPECT_EQ(startingWith(messages(), {"FilePath: ", "Errer: "}), c.records);
    EXPECT_EQ(listDir(work), c.files);
    for (const std::string& name : c.files) {
      EXPECT_EQ(testutil::fs::file_size(work / name), static_cast<std::uintmax_t>(c.limit)) << name;
    }
  }
}

// "foo" ends the options, so the defaults make ten files of 10 MiB; they
// go to /dev/null through symlinks, which is as good a place as any to
// prove the run happened. Each file is one whole block, then the partial
// block, which is empty.
TEST_P(E2E, AnyArgumentSelectsBatchMode) {
  std::vector<std::string> paths;
  std::string expected = logLine() + kNote;
  for (int i = 1; i <= 10; ++i) {
    const std::string name = testutil::sampleName(i, 2);
    testutil::fs::create_symlink("/dev/null", work / name);
    paths.push_back("FilePath: " + (work / name).string());
    const std::string at = "\r" + name + ": ";
    expected += at + "0 / 10,485,760 *" + at + "10,485,760 / 10,485,760 *" + at +
                "10,485,760 / 10,485,760 /" + at + "10,485,760 / 10,485,760  " + at +
                "10,485,760 / 10,485,760 *" + at + "10,485,760 / 10,485,760 /" + at +
                "10,485,760 / 10,485,760  \n";
  }
  const RunResult r = run({"foo", "-n", "3"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, expected);
  const std::vector<std::string> m = messages();
  EXPECT_EQ(startingWith(m, {"len(os.Args)"}), std::vector<std::string>{"len(os.Args) = 4"});
  EXPECT_EQ(startingWith(m, {"dir="}),
            std::vector<std::string>{"dir=" + work.string() + ", size=10485760, num=10"});
  EXPECT_EQ(startingWith(m, {"FilePath: "}), paths);
}

// ---------------------------------------------------------- options and help

TEST_P(E2E, HelpQuotesTheWorkingDirectory) {
  const path odd = tmp.path / "日本 \t\x01\"x\\y";
  testutil::fs::create_directories(odd);
  RunOptions opt = options({"-h"});
  opt.cwd = odd.string();
  const RunResult r = testutil::runProgram(opt);
  EXPECT_EQ(r.status, 0);
  // Backslashes of the working directory become slashes in the default.
  EXPECT_EQ(r.err, helpFor(runner().helpName(), tmp.path.string() + "/日本 \\t\\x01\\\"x/y"));
}

// ------------------------------------------------------------------ run log

TEST_P(E2E, LogFallsBackToStandardError) {
  testutil::writeFile(home / ".logs", "not a directory");
  const RunResult r = run({"-n", "1", "-s", "1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(
      r.out,
      kNote + "\rsample_1: 0 / 1 *\rsample_1: 1 / 1 *\rsample_1: 1 / 1 /\rsample_1: 1 / 1  \n");
  EXPECT_EQ(sourcedMessages(parseRecords(r.err)),
            (std::vector<std::string>{
                "run_log.cpp: Errer: open " + logPath() + ": not a directory",
                "run_log.cpp: Errer: ログファイル" + logPath() +
                    "の作成に失敗しました。ログを画面出力します。",
                "run_log.cpp: End: func initLogger",
                "main.cpp: len(os.Args) = 5",
                "file_generator.cpp: Start: func brimfold",
                "file_generator.cpp: dir=" + work.string() + ", size=1, num=1",
                "file_generator.cpp: 10485760 0",
                "file_generator.cpp: 1",
                "file_generator.cpp: sample_ 1 sample_%01d",
                "file_generator.cpp: FilePath: " + work.string() + "/sample_1",
            }));
  EXPECT_EQ(readFile(home / ".logs"), "not a directory");
  EXPECT_EQ(testutil::fs::file_size(work / "sample_1"), 1u);
}

// With the records on standard error and both streams in one file, each
// record stands after the console text printed before it.
TEST_P(E2E, RecordsAndConsoleLinesShareOneFileInOrder) {
  testutil::writeFile(home / ".logs", "not a directory");
  RunOptions opt = options({"-n", "2", "-s", "1", "-d", "missing"});
  opt.errToOut = true;
  const RunResult r = testutil::runProgram(opt);
  EXPECT_EQ(r.status, 1);
  std::vector<std::string> lines;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    // Keep console lines whole and records by their message only.
    const std::size_t at = line.find(".cpp:");
    lines.push_back(at == std::string::npos ? line : line.substr(line.find(": ", at) + 2));
  }
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()),
            (std::vector<std::string>{
                "len(os.Args) = 7",
                "Start: func brimfold",
                "dir=missing, size=1, num=2",
                "10485760 0",
                "1",
                "sample_ 1 sample_%01d",
                kNote.substr(0, kNote.size() - 1),
                "FilePath: missing/sample_1",
                "'missing/sample_1' の作成に失敗しました",
                "Errer: open missing/sample_1: no such file or directory",
                "FilePath: missing/sample_2",
                "'missing/sample_2' の作成に失敗しました",
                "Errer: open missing/sample_2: no such file or directory",
            }));
}

TEST_P(E2E, LogDirectoryIsCreated) {
  const RunResult r = run({"-n", "0"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(testutil::fs::is_directory(home / ".logs"));
  // 0755 as the umask leaves it.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(testutil::fs::status(home / ".logs").permissions() & testutil::fs::perms::all,
            testutil::fs::perms(0755 & ~mask));
}

#ifdef __linux__
// Where the name service cannot answer (a static program finds no NSS
// module to load on many systems), the home directory comes from
// /etc/passwd itself. Made for real in a mount namespace of the run's own:
// an nsswitch.conf that names only a module that is not there, and a
// password file whose entry for root names the test's home directory.
TEST_P(E2E, HomeDirectoryFromThePasswordFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace";
  const std::string nsswitch = (tmp.path / "nsswitch.conf").string();
  const std::string passwd = (tmp.path / "passwd").string();
  testutil::writeFile(nsswitch, "passwd: no_such_module\n");
  testutil::writeFile(
      passwd, "daemon:x:1:1::/usr/sbin:/bin/sh\nroot:x:0:0:root:" + home.string() + ":/bin/sh\n");
  RunOptions opt = options({"-n", "1", "-s", "3"});
  opt.env = {"PATH=/usr/bin:/bin"};
  opt.inChild = [nsswitch, passwd] {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(nsswitch.c_str(), "/etc/nsswitch.conf", nullptr, MS_BIND, nullptr) != 0 ||
        mount(passwd.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0) {
      _exit(125);
    }
  };
  const RunResult r = testutil::runProgram(opt);
  if (r.status == 125) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, logLine() + kNote +
                       "\rsample_1: 0 / 3 *\rsample_1: 3 / 3 *\rsample_1: 3 / 3 /"
                       "\rsample_1: 3 / 3  \n");
  EXPECT_EQ(startingWith(messages(), {"FilePath: "}),
            std::vector<std::string>{"FilePath: " + work.string() + "/sample_1"});
}

#endif  // __linux__

// Without HOME the password database names the home directory; without
// either, the log goes to "/.logs". Needs root, to run as other users.
TEST_P(E2E, HomeDirectoryFallbacks) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to switch users";
  testutil::fs::permissions(tmp.path, testutil::fs::perms::all);
  testutil::fs::permissions(work, testutil::fs::perms::all);
  struct Case {
    const char* name;
    uid_t uid;
    bool emptyHome;
    std::string firstError;
  };
  const Case kCases[] = {
      // nobody's entry names /nonexistent, which cannot hold a log.
      {"passwd entry, no HOME", 65534, false,
       "Errer: open /nonexistent/.logs/brimfold_last.log: no such file or directory"},
      {"passwd entry, empty HOME", 65534, true,
       "Errer: open /nonexistent/.logs/brimfold_last.log: no such file or directory"},
      {"no entry, no HOME", 54321, false, "Errer: $HOME is not defined"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RunOptions opt = options({"-n", "1", "-s", "3"});
    opt.env = {"PATH=/usr/bin:/bin"};
    if (c.emptyHome) opt.env.push_back("HOME=");
    const uid_t uid = c.uid;
    opt.inChild = [uid] {
      if (setgid(uid) != 0 || setuid(uid) != 0) _exit(125);
    };
    const RunResult r = testutil::runProgram(opt);
    EXPECT_EQ(r.status, 0);
    // The failures in the order they happened: the home directory's first.
    const std::vector<std::string> errors =
        startingWith(messagesOf(parseRecords(r.err)), {"Errer: "});
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), c.firstError);
    if (c.uid == 54321) {
      ASSERT_EQ(errors.size(), 3u);
      EXPECT_EQ(errors[1].rfind("Errer: open /.logs/brimfold_last.log: ", 0), 0u) << errors[1];
      EXPECT_EQ(errors[2],
                "Errer: "
                "ログファイル/.logs/brimfold_last.logの作成に失敗しました。ログを画面出力します。");
    }
    EXPECT_EQ(testutil::fs::file_size(work / "sample_1"), 3u);
    testutil::fs::remove(work / "sample_1");
  }
}

// ---------------------------------------------------------------- menu mode

BRIMFOLD_E2E_SUITE(Menu, testutil::kLinuxPrograms);

TEST_P(Menu, ShowsTheSettingsAndQuits) {
  const RunResult r = run({}, "q\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, logLine() + menu());
  EXPECT_EQ(sourcedMessages(records()),
            (std::vector<std::string>{
                "run_log.cpp: LogPath: " + logPath(),
                "run_log.cpp: End: func initLogger",
                "main.cpp: len(os.Args) = 1",
                "menu.cpp: Start: func runMenu",
                "menu.cpp: dir=" + work.string() + ", size=10485760, num=10",
                "menu.cpp: Menu Answer = q",
            }));
}

TEST_P(Menu, SizeDialogue) {
  struct Case {
    const char* unit;
    const char* typed;
    std::string shown;  // the line after the size prompt
    std::string size;   // in the next menu
    const char* error;  // the record, if any
  };
  const Case kCases[] = {
      {"MB", "10", "10 x 1024^2 = 10,485,760", "10,485,760", nullptr},
      {"kb", "10", "10 x 1024^0 = 10", "10", nullptr},  // units are case-sensitive
      {"B", "123456", "123,456 x 1024^0 = 123,456", "123,456", nullptr},
      {"KB", "+3", "3 x 1024^1 = 3,072", "3,072", nullptr},
      {"GB", "", "0 x 1024^3 = 0", "0", nullptr},
      {"MB", "１０", "0 x 1024^2 = 0", "0", nullptr},
      {"B", "-5", "-5 x 1024^0 = -5", "-5", nullptr},
      {"TB", "8388607", "8,388,607 x 1024^4 = 9,223,370,937,343,148,032",
       "9,223,370,937,343,148,032", nullptr},
      {"TB", "-8388608", "-8,388,608 x 1024^4 = -9,223,372,036,854,775,808",
       "-9,223,372,036,854,775,808", nullptr},
      {"B", "99999999999999999999",
       "9,223,372,036,854,775,807 x 1024^0 = 9,223,372,036,854,775,807",
       "9,223,372,036,854,775,807", nullptr},
      {"B", "-99999999999999999999x",
       "-9,223,372,036,854,775,808 x 1024^0 = -9,223,372,036,854,775,808",
       "-9,223,372,036,854,775,808", nullptr},
      // Products beyond 64 bits are refused, not wrapped.
      {"TB", "16777217", "16,777,217 x 1024^4 は範囲外です", "10,485,760",
       "Errer: size out of range: 16777217 x 1024^4"},
      {"TB", "8388608", "8,388,608 x 1024^4 は範囲外です", "10,485,760",
       "Errer: size out of range: 8388608 x 1024^4"},
      {"KB", "-9223372036854775808", "-9,223,372,036,854,775,808 x 1024^1 は範囲外です",
       "10,485,760", "Errer: size out of range: -9223372036854775808 x 1024^1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.unit) + " " + c.typed);
    const RunResult r = run({}, std::string("2\n") + c.unit + "\n" + c.typed + "\nq\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, logLine() + menu() + "容量単位を入力してください [B/KB/MB/GB/TB]:" +
                         "サイズを入力してください:" + c.shown + menu(c.size));
    EXPECT_EQ(startingWith(messages(), {"Errer: "}),
              c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
  }
}

TEST_P(Menu, EmptyUnitChangesNothing) {
  const RunResult r = run({}, "2\n\nq\n");
  EXPECT_EQ(r.out, logLine() + menu() + "容量単位を入力してください [B/KB/MB/GB/TB]:" + menu());
}

TEST_P(Menu, CountAndDirectoryDialogues) {
  struct Case {
    const char* input;
    std::string dir;
    std::string num;
  };
  const std::string w = work.string();
  const Case kCases[] = {
      {"3\n-3000\n", w, "-3,000"},
      {"3\n\n", w, "10"},
      {"3\n１２\n", w, "0"},
      {"1\n\"C:\\data\\x\"\n", "C:/data/x", "10"},
      {"1\n\"\"\n", "", "10"},
      {"1\n\n", w, "10"},
      {"1\n/tmp/日本語 フォルダ\n", "/tmp/日本語 フォルダ", "10"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.input);
    const RunResult r = run({}, std::string(c.input) + "q\n");
    EXPECT_EQ(r.status, 1);
    const std::string prompt = c.input[0] == '1' ? "作成先ディレクトリのパスを入力してください:"
                                                 : "作成個数を入力してください:";
    EXPECT_EQ(r.out, logLine() + menu() + prompt + menuText(c.dir, "10,485,760", c.num));
  }
}

TEST_P(Menu, AnswersThatAreNoKey) {
  for (const std::string answer : {"", " 1", "1 ", "Q", "4", "10", "１", "qq"}) {
    SCOPED_TRACE(answer);
    const RunResult r = run({}, answer + "\nq\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, logLine() + menu() + answer + "\n対応する数字を入力して下さい\n" + menu());
    EXPECT_EQ(startingWith(messages(), {"Menu Answer = "}),
              (std::vector<std::string>{"Menu Answer = " + answer, "Menu Answer = q"}));
  }
}

TEST_P(Menu, DebugEcho) {
  for (const std::string typed : {"hello", "", "日本語"}) {
    SCOPED_TRACE(typed);
    const RunResult r = run({}, "d\n" + typed + "\nq\n");
    EXPECT_EQ(r.out, logLine() + menu() + "Debug:" + typed + "\n" + menu());
  }
}

TEST_P(Menu, CrlfInput) {
  const RunResult r = run({}, "3\r\n4\r\n1\r\n\"a\\b\"\r\nq\r\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            logLine() + menu() + "作成個数を入力してください:" + menu("10,485,760", "4") +
                "作成先ディレクトリのパスを入力してください:" + menuText("a/b", "10,485,760", "4"));
  EXPECT_EQ(startingWith(messages(), {"Menu Answer = "}),
            (std::vector<std::string>{"Menu Answer = 3", "Menu Answer = 1", "Menu Answer = q"}));
}

TEST_P(Menu, GeneratesTwiceWithTheCurrentSettings) {
  const RunResult r = run({}, "3\n2\n2\nB\n5\n0\n0\nq");  // the last line has no line end
  EXPECT_EQ(r.status, 1);
  const std::string files = kNote +
                            "\rsample_1: 0 / 5 *\rsample_1: 5 / 5 *\rsample_1: 5 / 5 /"
                            "\rsample_1: 5 / 5  \n"
                            "\rsample_2: 0 / 5 *\rsample_2: 5 / 5 *\rsample_2: 5 / 5 /"
                            "\rsample_2: 5 / 5  \n";
  EXPECT_EQ(r.out, logLine() + menu() + "作成個数を入力してください:" + menu("10,485,760", "2") +
                       "容量単位を入力してください [B/KB/MB/GB/TB]:サイズを入力してください:" +
                       "5 x 1024^0 = 5" + menu("5", "2") + files + menu("5", "2") + files +
                       menu("5", "2"));
  EXPECT_EQ(listDir(work), (std::vector<std::string>{"sample_1", "sample_2"}));
  EXPECT_EQ(testutil::fs::file_size(work / "sample_2"), 5u);
  const std::vector<Record> recs = records();
  int starts = 0;
  for (const Record& rec : recs) {
    if (rec.message == "Start: func brimfold") {
      ++starts;
      EXPECT_EQ(rec.file, "file_generator.cpp");
    }
  }
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(startingWith(messagesOf(recs), {"Menu Answer = "}),
            (std::vector<std::string>{"Menu Answer = 3", "Menu Answer = 2", "Menu Answer = 0",
                                      "Menu Answer = 0", "Menu Answer = q"}));
}

TEST_P(Menu, GeneratorRefusalsShowTheMenuAgain) {
  struct Case {
    const char* input;
    std::string output;  // what "0" prints, followed by the next menu
  };
  const Case kCases[] = {
      {"2\nB\n-1\n0\nq\n", "ファイルサイズには0以上の値を指定してください\n" + menu("-1", "10")},
      {"3\n0\n0\nq\n", kNote + menu("10,485,760", "0")},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.input);
    const RunResult r = run({}, c.input);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(c.output), std::string::npos) << r.out;
    EXPECT_TRUE(listDir(work).empty());
  }
}

// ------------------------------------------------------- hostile conditions

// What an unfriendly shell can hand the program, each made for real by a
// bash script: $0 is the program, $W the working directory, $H the home
// directory; every run goes through `timeout`, so a hang fails the case
// (status 124) instead of the suite. Each row is a test of its own,
// "Hostile.Case/Linux": under qemu they would measure qemu.
//
// The texts of a row name the folders as $W and $H, the log's path as $L
// and the first menu, with the working folder and the default settings, as
// $MENU.

// What a case makes before its script runs.
struct Made {
  enum Kind { kFile, kFifo, kSymlink } kind;
  const char* path;
  // kFile: its bytes (a folder in its place is removed first); kSymlink:
  // what it points to.
  const char* content = "";
};

// Files that the run must leave behind, each of size bytes: the count
// sample files in dir, named as a run of so many names them, or with a
// count of 1 the file that dir names.
struct Files {
  const char* dir;
  int count;
  std::uintmax_t size;
};

// The records, in the log or on standard error, that begin with prefix:
// exactly these, or only so many of them (none unless given; kSome: at
// least one).
struct Records {
  enum Where {
    kLog,
    kStderr,
    kBeforeHelp,  // the file $H/help up to its help text: the -h run's standard error
  } where;
  const char* prefix;
  std::vector<std::string> exactly = {};
  int count = 0;
};
constexpr int kSome = -2;

// A case: what it makes, its script, and what the run must leave: its
// status, texts its standard output holds or lacks, files, records. What it
// made stays as it was (checkMade).
struct HostileCase {
  const char* name;
  const char* script;
  std::vector<Made> made = {};
  int status;
  std::vector<std::string> outHolds = {};
  std::vector<const char*> outLacks = {};
  std::vector<Files> files = {};
  std::vector<Records> records = {};
  // The names in $W, when given; the files whose first 100,000 bytes must
  // be random data, not a console line or a record.
  std::optional<std::vector<std::string>> workHolds = {};
  std::vector<const char*> random = {};
  bool smallPeak = false;  // the program's peak memory stays far below its input line
  testutil::Platforms on = testutil::kLinuxOnly;
};

// The line of 200 MB of zero bytes at the menu, echoed cut to 1 MiB.
const std::string kEndlessLineEchoed =
    "$MENU" + std::string(std::size_t{1} << 20, '\0') + "\n対応する数字を入力して下さい\n$MENU";

const std::string kLog = "/.logs/brimfold_last.log";

const HostileCase kHostileCases[] = {
    {.name = "ConsoleReaderGoesAway",
     .script = R"(timeout 60 "$0" -d "$W" -n 40 -s 3000000 | head -c 10 >/dev/null
        exit "${PIPESTATUS[0]}")",
     .status = 0,
     .files = {{"$W", 40, 3000000}},
     .records = {{Records::kLog, "FilePath: ", {}, 40}}},
    // The help run too: its records precede the help text.
    {.name = "LogIsASymlink",
     .script = R"(timeout 60 "$0" -h 2>"$H/help"; timeout 60 "$0" -d "$W" -n 1 -s 10)",
     .made = {{Made::kFile, "$H/precious", "precious\n"}, {Made::kSymlink, "$L", "$H/precious"}},
     .status = 0,
     .outLacks = {"LogPath:"},
     .files = {{"$W", 1, 10}},
     .records = {{Records::kBeforeHelp,
                  "Errer: open $L: ",
                  {"Errer: open $L: too many levels of symbolic links"}},
                 {Records::kBeforeHelp, "Errer: ログファイル", {}, 1},
                 {Records::kStderr,
                  "Errer: open $L: ",
                  {"Errer: open $L: too many levels of symbolic links"}},
                 {Records::kStderr, "Errer: ログファイル", {}, 1}}},
    {.name = "LogIsADanglingSymlink",
     .script = R"(timeout 60 "$0" -d "$W" -n 1 -s 10)",
     .made = {{Made::kSymlink, "$L", "$H/made"}},
     .status = 0,
     .files = {{"$W", 1, 10}},
     .records = {{Records::kStderr, "Errer: open ", {}, 1}}},
    {.name = "LogIsAFifoNobodyReads",
     .script = R"(timeout 60 "$0" -d "$W" -n 2000 -s 1)",
     .made = {{Made::kFifo, "$L"}},
     .status = 0,
     .files = {{"$W", 2000, 1}},
     .records = {{Records::kStderr, "Errer: open ", {"Errer: open $L: no such device or address"}},
                 {Records::kStderr, "FilePath: ", {}, 2000}}},
    {.name = "LogIsAFifoSomebodyReads",
     .script = R"(exec 3<>"$H/.logs/brimfold_last.log"
        timeout 60 "$0" -d "$W" -n 2000 -s 1)",
     .made = {{Made::kFifo, "$L"}},
     .status = 0,
     .files = {{"$W", 2000, 1}},
     .records = {{Records::kStderr, "Errer: open ", {"Errer: open $L: not a regular file"}}}},
    // Every line a whole record, and no zero byte in the log.
    {.name = "TwoRunsShareTheLog",
     .script = R"(mkdir a b
        timeout 60 "$0" -d a -n 3000 -s 1 >/dev/null & timeout 60 "$0" -d b -n 3000 -s 1 >/dev/null
        s=$?; wait $! || exit; exit $s)",
     .status = 0,
     .files = {{"$W/a", 3000, 1}, {"$W/b", 3000, 1}},
     .records = {{Records::kLog, "FilePath: ", {}, kSome}}},
    {.name = "FifoNamedLikeASampleFile",
     .script = R"(timeout 60 "$0" -d "$W" -n 2 -s 100000)",
     .made = {{Made::kFifo, "$W/sample_1"}},
     .status = 1,
     .outHolds = {"'$W/sample_1' の作成に失敗しました\n"},
     .files = {{"$W/sample_2", 1, 100000}},
     .records =
         {{Records::kLog, "Errer: ", {"Errer: open $W/sample_1: no such device or address"}}}},
    {.name = "FifoNamedLikeASampleFileThatSomebodyReads",
     .script = R"(exec 3<>sample_1
        head -c 100000 <&3 >got &
        timeout 60 "$0" -d "$W" -n 2 -s 100000; s=$?; wait; exit $s)",
     .made = {{Made::kFifo, "$W/sample_1"}},
     .status = 0,
     .files = {{"$W/got", 1, 100000}, {"$W/sample_2", 1, 100000}},
     .random = {"$W/got"}},
    // The record shows the NUL byte escaped.
    {.name = "NulByteInTheMenusDirectory",
     .script = R"(printf '1\n%s/v\0/sub\n3\n2\n2\nB\n5\n0\nq\n' "$W" | timeout 60 "$0")",
     .made = {{Made::kFile, "$W/v", "precious\n"}},
     .status = 1,
     .outHolds = {"'$W/v\0/sub/sample_1' の作成に失敗しました\n"s,
                  "'$W/v\0/sub/sample_2' の作成に失敗しました\n"s},
     .records = {{Records::kLog,
                  "Errer: ",
                  {"Errer: open $W/v\\x00/sub/sample_1: invalid argument",
                   "Errer: open $W/v\\x00/sub/sample_2: invalid argument"}}},
     .workHolds = std::vector<std::string>{"v"}},
    // GNU time reports the peak of the program alone; the rusage of the
    // test's own child would count the test process it was forked from.
    {.name = "EndlessLineAtTheMenu",
     .script = R"(head -c 200000000 /dev/zero | /usr/bin/time -f %M -o "$H/rss" timeout 60 "$0")",
     .status = 1,
     .outHolds = {kEndlessLineEchoed},
     .smallPeak = true},
    // The same as UTF-16: 100 million NUL characters after the mark.
    {.name = "EndlessUtf16LineAtTheMenu",
     .script = R"({ printf '\377\376'; head -c 200000000 /dev/zero; } |
        /usr/bin/time -f %M -o "$H/rss" timeout 60 "$0")",
     .status = 1,
     .outHolds = {kEndlessLineEchoed},
     .smallPeak = true},
};

// The messages of the records in a log text that begin with prefix.
std::vector<std::string> recordsStartingWith(const std::string& log, std::string_view prefix) {
  return startingWith(messagesOf(parseRecords(log)), {prefix});
}

// Whether dir holds the count sample files of a run of count files (names of width
// digits), each of size bytes.
bool allSizes(const path& dir, int count, std::uintmax_t size, int width) {
  for (int i = 1; i <= count; ++i) {
    const path file = dir / testutil::sampleName(i, width);
    if (!testutil::fs::is_regular_file(file) || testutil::fs::file_size(file) != size) return false;
  }
  return true;
}

std::string readFileIfAny(const path& p) {
  return testutil::fs::exists(p) ? readFile(p) : std::string("(missing)");
}

// A row's text with $MENU, $L, $W and $H put in.
std::string expand(std::string text, const testutil::ProgramTest& t) {
  const std::pair<const char*, std::string> names[] = {
      {"$MENU", menuText(t.work.string(), "10,485,760", "10")},
      {"$L", t.home.string() + kLog},
      {"$W", t.work.string()},
      {"$H", t.home.string()},
  };
  for (const auto& [name, value] : names) {
    for (std::size_t at = text.find(name); at != std::string::npos;
         at = text.find(name, at + value.size())) {
      text.replace(at, std::strlen(name), value);
    }
  }
  return text;
}

void makeFor(const Made& m, const testutil::ProgramTest& t) {
  namespace fs = testutil::fs;
  const path at = expand(m.path, t);
  fs::create_directories(at.parent_path());
  switch (m.kind) {
    case Made::kFile:
      fs::remove_all(at);
      testutil::writeFile(at, m.content);
      break;
    case Made::kFifo: ASSERT_EQ(mkfifo(at.c_str(), 0600), 0) << at; break;
    case Made::kSymlink: fs::create_symlink(expand(m.content, t), at); break;
  }
}

// What the run left of what the case made: each file with its bytes, each
// FIFO and symlink as it was, and nothing where a symlink pointed to nothing.
void checkMade(const Made& m, const testutil::ProgramTest& t, bool targetWasThere) {
  namespace fs = testutil::fs;
  const path at = expand(m.path, t);
  switch (m.kind) {
    case Made::kFile: EXPECT_EQ(readFileIfAny(at), m.content) << at; break;
    case Made::kFifo: EXPECT_TRUE(fs::is_fifo(fs::symlink_status(at))) << at; break;
    case Made::kSymlink: {
      std::error_code ec;
      EXPECT_EQ(fs::read_symlink(at, ec), path(expand(m.content, t))) << at;
      if (!targetWasThere) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(expand(m.content, t))));
      }
      break;
    }
  }
}

void checkHostile(testutil::ProgramTest& t, const HostileCase& c) {
  namespace fs = testutil::fs;
  std::vector<bool> targetWasThere;
  for (const Made& m : c.made) {
    makeFor(m, t);
    if (::testing::Test::HasFatalFailure()) return;
    targetWasThere.push_back(m.kind == Made::kSymlink && fs::exists(expand(m.content, t)));
  }
  const RunResult r = runScript(t, c.script);
  ASSERT_NE(r.status, 124) << "the program hung; stdout:\n" << r.out << "\nstderr:\n" << r.err;
  EXPECT_EQ(r.status, c.status) << r.err;
  for (const std::string& part : c.outHolds) {
    EXPECT_NE(r.out.find(expand(part, t)), std::string::npos) << expand(part, t);
  }
  for (const char* part : c.outLacks) EXPECT_EQ(r.out.find(part), std::string::npos) << part;
  for (std::size_t i = 0; i < c.made.size(); ++i) checkMade(c.made[i], t, targetWasThere[i]);
  for (const Files& f : c.files) {
    const path dir = expand(f.dir, t);
    if (f.count == 1 && !fs::is_directory(dir)) {
      EXPECT_EQ(readFileIfAny(dir).size(), f.size) << dir;
      continue;
    }
    EXPECT_TRUE(allSizes(dir, f.count, f.size, static_cast<int>(std::to_string(f.count).size())))
        << dir;
  }
  for (const Records& want : c.records) {
    std::string text;
    switch (want.where) {
      case Records::kLog:
        text = readFile(t.home.string() + kLog);
        EXPECT_EQ(text.find('\0'), std::string::npos);
        break;
      case Records::kStderr: text = r.err; break;
      case Records::kBeforeHelp:
        text = readFile(t.home / "help");
        text = text.substr(0, text.find("Usage of "));
        break;
    }
    const std::string prefix = expand(want.prefix, t);
    const std::vector<std::string> found = recordsStartingWith(text, prefix);
    if (!want.exactly.empty()) {
      std::vector<std::string> exactly;
      for (const std::string& m : want.exactly) exactly.push_back(expand(m, t));
      EXPECT_EQ(found, exactly) << prefix;
    } else if (want.count == kSome) {
      EXPECT_FALSE(found.empty()) << prefix;
    } else {
      EXPECT_EQ(found.size(), static_cast<std::size_t>(want.count)) << prefix;
    }
  }
  if (c.workHolds) {
    EXPECT_EQ(listDir(t.work), *c.workHolds);
  }
  for (const char* file : c.random) {
    const std::string bytes = readFile(expand(file, t)).substr(0, 100000);
    EXPECT_FALSE(bytes.empty()) << file;
    EXPECT_TRUE(looksRandom(bytes)) << file;
  }
  if (c.smallPeak) {
    // The line alone is 200 MB; the program needs a few MiB besides the
    // 1 MiB it keeps (some 35 MiB in all under the sanitizers).
    const std::string rss = readFileIfAny(t.home / "rss");
    ASSERT_NE(rss, "(missing)") << "no peak from /usr/bin/time: " << r.err;
    // Its last line; a line about the exit status may come first.
    const std::string peak = rss.substr(rss.find_last_of('\n', rss.size() - 2) + 1);
    EXPECT_LT(std::stol(peak), 64 * 1024) << "KiB";
  }
}

[[maybe_unused]] const bool kHostileRegistered =
    testutil::registerRows("Hostile", kHostileCases, checkHostile, __FILE__, __LINE__);

// Out of memory: the message and the record instead of an abort. The
// sanitizers reserve terabytes of address space and cannot run under a
// small limit.
TEST_P(NativeProgram, OutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer cannot run under ulimit -v";
#endif
  const RunResult r = runScript(*this, R"(ulimit -v 17000; exec "$0" -d "$W" -n 1 -s 100)");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "メモリが不足しています\n");
  EXPECT_EQ(startingWith(messages(), {"Errer: "}),
            std::vector<std::string>{"Errer: out of memory"});
  EXPECT_EQ(readFileIfAny(work / "sample_1"), "(missing)");
}

#ifdef __linux__
// Whether the process waits in poll() (ppoll() on some systems), the one
// call in which the program waits for input or for a full standard output
// to drain, as /proc shows its system call; false once it has ended, or
// after a minute.
bool waitsInPoll(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid);
  for (int tries = 0; tries < 60000; ++tries) {
    const std::string stat = readFile(dir + "/stat");
    const std::size_t state = stat.rfind(')');
    if (state == std::string::npos || stat.compare(state, 3, ") Z") == 0) return false;
    long number = -1;
    std::istringstream(readFile(dir + "/syscall")) >> number;
#ifdef SYS_poll
    if (number == SYS_poll) return true;
#endif
    if (number == SYS_ppoll) return true;
    const timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
  }
  return false;
}

// A standard input shared with another process that set it non-blocking
// (the flag belongs to the open pipe, not to one process): a read before
// anything has come fails with EAGAIN. The program waits for its answers
// instead of taking that for the end of input. They are written only once
// it is certainly waiting for them.
TEST_P(NativeProgram, NonBlockingStdinWaitsForTheAnswers) {
  int in[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(fcntl(in[0], F_SETFL, fcntl(in[0], F_GETFL) | O_NONBLOCK), 0);
  RunOptions opt = options({});
  opt.inputFd = in[0];
  PipedRun run(opt);
  close(in[0]);
  run.readUntil("番号を入力してください:");
  const bool waiting = waitsInPoll(run.pid());
  const std::string answers = "2\nB\n5\n3\n2\n0\nq\n";
  if (waiting) {
    EXPECT_EQ(write(in[1], answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
  }
  close(in[1]);
  const RunResult r = run.finish();
  ASSERT_TRUE(waiting) << "the program did not wait for its input:\n" << r.out;
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, logLine() + menu() +
                       "容量単位を入力してください [B/KB/MB/GB/TB]:サイズを入力してください:" +
                       "5 x 1024^0 = 5" + menu("5", "10") +
                       "作成個数を入力してください:" + menu("5", "2") + kNote +
                       "\rsample_1: 0 / 5 *\rsample_1: 5 / 5 *\rsample_1: 5 / 5 /"
                       "\rsample_1: 5 / 5  \n"
                       "\rsample_2: 0 / 5 *\rsample_2: 5 / 5 *\rsample_2: 5 / 5 /"
                       "\rsample_2: 5 / 5  \n" +
                       menu("5", "2"));
  EXPECT_EQ(listDir(work), (std::vector<std::string>{"sample_1", "sample_2"}));
}

// A standard output inherited non-blocking (as some shells and tools leave
// it) makes writes fail with EAGAIN whenever the reader is behind: the
// program waits instead of dropping its output.
TEST_P(NativeProgram, NonBlockingStdoutLosesNothing) {
  RunOptions opt = options({"-n", "3000", "-s", "1"});
  opt.inChild = [] { fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK); };
  // A pipe of one page, full before the program starts, which its output
  // (some 250 KB) fills many times: nothing is read before the program
  // waits for it, so its writes have met EAGAIN.
  HeldRun run(opt, 0);
  EXPECT_TRUE(waitsInPoll(run.pid()));
  const RunResult r = run.finish();
  EXPECT_EQ(r.status, 0);
  std::string expected = logLine() + kNote;
  for (int i = 1; i <= 3000; ++i) {
    const std::string at = "\r" + testutil::sampleName(i, 4) + ": ";
    expected += at + "0 / 1 *" + at + "1 / 1 *" + at + "1 / 1 /" + at + "1 / 1  \n";
  }
  EXPECT_EQ(r.out, expected);
}

#endif  // __linux__

// ------------------------------------------------- a console that is lost

// A console that cannot be written (/dev/full) never changes the run or its
// exit status, but the log tells it once per stream; where the records go
// to standard error and that is the stream lost, nothing can be told, and
// the run still ends.
TEST_P(NativeProgram, ConsoleThatCannotBeWritten) {
  const std::string lostOut = "Errer: write standard output: no space left on device";
  const std::string lostErr = "Errer: write standard error: no space left on device";
  struct Case {
    const char* name;
    const char* script;
    bool noLog;  // .logs is a file: the records go to standard error
    int status;
    int files;                          // of 1,000 bytes each, that the run writes
    std::vector<std::string> failures;  // the console's failure records
  };
  const Case kCases[] = {
      {"batch, standard output full",
       R"("$0" -d "$W" -n 2 -s 1000 >/dev/full)",
       false,
       0,
       2,
       {lostOut}},
      {"menu, standard output full",
       R"(printf '2\nB\n1000\n3\n2\n0\nq\n' | "$0" >/dev/full)",
       false,
       1,
       2,
       {lostOut}},
      {"option error, standard error full", R"("$0" -x 2>/dev/full)", false, 2, 0, {lostErr}},
      {"help, both full", R"("$0" -h >/dev/full 2>/dev/full)", false, 0, 0, {lostOut, lostErr}},
      {"no log, standard output full",
       R"("$0" -d "$W" -n 2 -s 1000 >/dev/full)",
       true,
       0,
       2,
       {lostOut}},
      {"no log, both full",
       R"(timeout 60 "$0" -d "$W" -n 2 -s 1000 >/dev/full 2>/dev/full)",
       true,
       0,
       2,
       {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testutil::fs::remove_all(home);
    testutil::fs::remove_all(work);
    testutil::fs::create_directories(home);
    testutil::fs::create_directories(work);
    if (c.noLog) testutil::writeFile(home / ".logs", "not a directory");
    const RunResult r = runScript(*this, c.script);
    EXPECT_EQ(r.status, c.status);
    const std::string records = c.noLog ? r.err : readFile(logPath());
    EXPECT_EQ(recordsStartingWith(records, "Errer: write "), c.failures);
    EXPECT_EQ(listDir(work).size(), static_cast<std::size_t>(c.files));
    EXPECT_TRUE(allSizes(work, c.files, 1000, 1));
  }
}

#ifdef __linux__
// ------------------------------------------------ two runs, one folder

// A file of random data holds 64 zero bytes in a row once in 2^512 tries; a
// file emptied under its writer holds megabytes of them.
bool hasRunOfZeros(const std::string& bytes) {
  return bytes.find(std::string(64, '\0')) != std::string::npos;
}

// The second run into the same folder (with another HOME) starts once the
// first is held with its first block written, must wait for the lock the
// first holds for its whole call, and so neither empties nor writes any
// file until the first has ended; then it writes its own. Without the lock,
// the second would empty sample_1 under the first, which would go on at its
// own offset and leave a hole.
TEST_P(E2E, ASecondRunIntoTheSameFolderWaitsForTheFirst) {
  const path home2 = otherHome("home2");
  HeldRun first = heldInFirstBlock(*this, work, {"-n", "2"}, home);
  EXPECT_TRUE(first.held());
  PipedRun second(optionsWithHome(home2, {"-d", work.string(), "-n", "1", "-s", "1000"}));
  const std::string waiting = waitingLine(work.string());
  const bool waited = second.readUntil(waiting);
  EXPECT_TRUE(waited) << second.output();
  // Both runs are held now: the first in its print, the second at the lock.
  if (first.held() && waited) {
    EXPECT_EQ(testutil::fs::file_size(work / "sample_1"), 10485760u);
  }

  const RunResult r1 = first.finish();
  const RunResult r2 = second.finish();
  EXPECT_EQ(r1.status, 0);
  EXPECT_EQ(r2.status, 0);
  EXPECT_EQ(r1.out, logLine() + kNote + kFirstBlock +
                        "\rsample_1: 10,485,760 / 20,000,000  "
                        "\rsample_1: 20,000,000 / 20,000,000 *\rsample_1: 20,000,000 / 20,000,000 /"
                        "\rsample_1: 20,000,000 / 20,000,000  \n"
                        "\rsample_2: 0 / 20,000,000 *"
                        "\rsample_2: 10,485,760 / 20,000,000 *\rsample_2: 10,485,760 / 20,000,000 /"
                        "\rsample_2: 10,485,760 / 20,000,000  "
                        "\rsample_2: 20,000,000 / 20,000,000 *\rsample_2: 20,000,000 / 20,000,000 /"
                        "\rsample_2: 20,000,000 / 20,000,000  \n");
  EXPECT_EQ(r2.out, logLineOf(home2) + waiting + kNote + kThousandBytes);
  EXPECT_EQ(startingWith(logMessagesOf(home2), {"Wait: "}),
            (std::vector<std::string>{"Wait: another run is writing into " + work.string(),
                                      "Wait: the other run has ended"}));
  // Each file as its last writer made it: whole, of its size, no hole.
  const std::string sample1 = readFile(work / "sample_1");
  const std::string sample2 = readFile(work / "sample_2");
  EXPECT_EQ(sample1.size(), 1000u);
  EXPECT_EQ(sample2.size(), 20000000u);
  EXPECT_FALSE(hasRunOfZeros(sample1));
  EXPECT_FALSE(hasRunOfZeros(sample2));
}

#endif  // __linux__

// ------------------------------------------------------- runs that must stop

// A file size limit with SIGXFSZ left as the shell leaves it: each write past
// the limit fails and is reported, and the run goes on. When the log itself
// reaches the limit, the records go on on standard error.
TEST_P(NativeProgram, AFileSizeLimitIsAWriteFailure) {
  const RunResult r = runScript(*this, R"(ulimit -f 1000; "$0" -d "$W" -s 3000000 -n 3)");
  EXPECT_EQ(r.status, 1) << r.err;
  std::vector<std::string> expected;
  for (const char* name : {"sample_1", "sample_2", "sample_3"}) {
    EXPECT_EQ(testutil::fs::file_size(work / name), 1024000u) << name;
    expected.push_back("Errer: write " + (work / name).string() + ": file too large");
  }
  EXPECT_EQ(startingWith(messages(), {"Errer: "}), expected);

  // Standard error through a pipe, which no size limit applies to.
  const RunResult small = runScript(*this, R"(mkdir "$W/small"
    (ulimit -f 4; exec "$0" -d "$W/small" -s 0 -n 100) 2>&1 >/dev/null | cat >&2
    exit "${PIPESTATUS[0]}")");
  EXPECT_EQ(small.status, 0) << small.err;
  EXPECT_EQ(listDir(work / "small").size(), 100u);
  // The log up to the record the limit cut short, which follows in full on
  // standard error, after why.
  const std::string log = readFile(logPath());
  EXPECT_EQ(log.size(), 4096u);
  std::vector<std::string> all = messagesOf(parseRecords(log.substr(0, log.rfind('\n') + 1)));
  const std::vector<std::string> onStderr = messagesOf(parseRecords(small.err));
  ASSERT_FALSE(onStderr.empty()) << small.err;
  EXPECT_EQ(onStderr[0], "Errer: write " + logPath() + ": file too large");
  all.insert(all.end(), onStderr.begin() + 1, onStderr.end());
  const std::vector<std::string> paths = startingWith(all, {"FilePath: "});
  ASSERT_EQ(paths.size(), 100u);
  for (int i = 1; i <= 100; ++i) {
    EXPECT_EQ(paths[i - 1], "FilePath: " + (work / "small" / testutil::sampleName(i, 3)).string());
  }
}

#ifdef __linux__
// SIGINT, SIGTERM or SIGHUP while a file is written: the run stops before
// its next block, ends its progress line, writes out what it gathered,
// records the unfinished file and how much of it was written, and ends as
// the signal would end it.
TEST_P(NativeProgram, AnInterruptionLeavesARecordOfTheUnfinishedFile) {
  struct Case {
    int signal;
    const char* name;
  };
  const Case kCases[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testutil::fs::remove_all(work / "sample_1");
    HeldRun run = heldInFirstBlock(*this, work, {"-n", "3"}, home);
    ASSERT_TRUE(run.held());
    // The signal comes while the run waits for room in its print.
    ASSERT_EQ(kill(run.pid(), c.signal), 0);
    const RunResult r = run.finish();
    EXPECT_EQ(r.status, 128 + c.signal);
    EXPECT_EQ(r.out, logLine() + kNote + kFirstBlock +
                         "\rsample_1: 10,485,760 / 20,000,000  "
                         "\rsample_1: 20,000,000 / 20,000,000 *\n");
    EXPECT_EQ(messages().back(), std::string("Errer: interrupted by ") + c.name + ": " +
                                     (work / "sample_1").string() +
                                     " holds 10485760 of 20000000 bytes");
    EXPECT_EQ(listDir(work), std::vector<std::string>{"sample_1"});
    EXPECT_EQ(testutil::fs::file_size(work / "sample_1"), 10485760u);
  }
}

// Waiting for another run, or at a menu prompt: nothing is unfinished, and
// the record says only what came.
TEST_P(NativeProgram, AnInterruptionWhileWaiting) {
  const path home2 = otherHome("home2");
  HeldRun first = heldInFirstBlock(*this, work, {"-n", "1"}, home);
  EXPECT_TRUE(first.held());
  {
    PipedRun second(optionsWithHome(home2, {"-d", work.string(), "-n", "1", "-s", "1000"}));
    const std::string waiting = waitingLine(work.string());
    EXPECT_TRUE(second.readUntil(waiting)) << second.output();
    ASSERT_EQ(kill(second.pid(), SIGTERM), 0);
    const RunResult r = second.finish();
    EXPECT_EQ(r.status, 128 + SIGTERM);
    EXPECT_EQ(r.out, logLineOf(home2) + waiting);
    EXPECT_EQ(startingWith(logMessagesOf(home2), {"Wait: ", "Errer: "}),
              (std::vector<std::string>{"Wait: another run is writing into " + work.string(),
                                        "Errer: interrupted by SIGTERM"}));
  }
  EXPECT_EQ(first.finish().status, 0);
  EXPECT_EQ(testutil::fs::file_size(work / "sample_1"), 20000000u);

  int in[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  RunOptions opt = options({});
  opt.inputFd = in[0];
  PipedRun atMenu(opt);
  close(in[0]);
  EXPECT_TRUE(atMenu.readUntil(menu())) << atMenu.output();
  const bool killed = kill(atMenu.pid(), SIGHUP) == 0;
  const RunResult r = atMenu.finish();
  close(in[1]);
  ASSERT_TRUE(killed);
  EXPECT_EQ(r.status, 128 + SIGHUP);
  EXPECT_EQ(r.out, logLine() + menu());
  EXPECT_EQ(messages().back(), "Errer: interrupted by SIGHUP");
}

// An interruption while an answer is half-typed into a pipe (a terminal
// drops such a line itself): the answer is dropped, not acted on, and the
// run ends with the interruption's record alone. The signal comes once the
// program has read what was typed and waits for the rest. Where the writer
// goes with it, as a Ctrl+C in a terminal ends every program of a pipeline,
// the program may see the pipe's end before the signal.
TEST_P(NativeProgram, AnInterruptionDropsAHalfTypedMenuAnswer) {
  struct Case {
    const char* typed;  // written at the first menu; its last line without a line end
    int signal;
    const char* name;
    bool writerGoes;                   // the pipe is closed right after the signal
    std::string shown;                 // after the first menu
    std::vector<std::string> records;  // the answers' and the generator's, and the last
  };
  const std::string sizePrompts =
      "容量単位を入力してください [B/KB/MB/GB/TB]:サイズを入力してください:";
  const Case kCases[] = {
      {"0", SIGINT, "SIGINT", false, "", {}},
      {"0", SIGINT, "SIGINT", true, "", {}},
      {"3\n5", SIGTERM, "SIGTERM", false, "作成個数を入力してください:", {"Menu Answer = 3"}},
      {"2\nMB\n1", SIGHUP, "SIGHUP", false, sizePrompts, {"Menu Answer = 2"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.typed) + (c.writerGoes ? ", writer gone" : ""));
    int in[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    RunOptions opt = options({});
    opt.inputFd = in[0];
    PipedRun run(opt);
    close(in[0]);
    EXPECT_TRUE(run.readUntil(menu())) << run.output();
    const std::string typed = c.typed;
    EXPECT_EQ(write(in[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    // Read by the program (the pipe holds nothing more) and waited on for more.
    int unread = -1;
    for (int tries = 0; tries < 60000 && unread != 0; ++tries) {
      if (ioctl(in[1], FIONREAD, &unread) != 0) break;
      const timespec pause{0, 1000000};
      if (unread != 0) nanosleep(&pause, nullptr);
    }
    const bool waiting = unread == 0 && waitsInPoll(run.pid());
    const bool signalled = waiting && kill(run.pid(), c.signal) == 0;
    // Otherwise the end of the input ends the run.
    const bool closedFirst = c.writerGoes || !signalled;
    if (closedFirst) close(in[1]);
    const RunResult r = run.finish();
    if (!closedFirst) close(in[1]);
    ASSERT_TRUE(signalled) << "the program did not wait for the rest of its answer:\n" << r.out;
    EXPECT_EQ(r.status, 128 + c.signal);
    EXPECT_EQ(r.out, logLine() + menu() + c.shown);
    std::vector<std::string> records = c.records;
    records.push_back("Errer: interrupted by "s + c.name);
    EXPECT_EQ(startingWith(messages(), {"Menu Answer = ", "Start: func brimfold", "Errer: "}),
              records);
    EXPECT_TRUE(listDir(work).empty());
  }
}

// ------------------------------------------------ the folder a run writes to

// A folder renamed while a run writes into it, and one replaced by a symlink
// while a run waits for it: each run writes into the folder it opened at its
// start, whatever its path names meanwhile; a run into the path's new folder
// neither waits nor meets their files.
TEST_P(NativeProgram, FilesGoIntoTheFolderAsItWasAtTheStart) {
  const path d = tmp.path / "d";
  const path old = tmp.path / "d.old";
  const path other = tmp.path / "other";
  testutil::fs::create_directories(d);
  testutil::fs::create_directories(other);
  const path home2 = otherHome("home2");
  const path home3 = otherHome("home3");
  HeldRun first = heldInFirstBlock(*this, d, {"-n", "2"}, home);
  EXPECT_TRUE(first.held());
  PipedRun waiting(optionsWithHome(home2, {"-d", d.string(), "-n", "1", "-s", "1000"}));
  EXPECT_TRUE(waiting.readUntil(waitingLine(d.string()))) << waiting.output();
  testutil::fs::rename(d, old);
  testutil::fs::create_directory_symlink(other, d);
  // Into the folder d names now, at once.
  const RunResult third =
      testutil::runProgram(optionsWithHome(home3, {"-d", d.string(), "-n", "2", "-s", "1000000"}));
  EXPECT_EQ(third.out,
            logLineOf(home3) + kNote +
                "\rsample_1: 0 / 1,000,000 *\rsample_1: 1,000,000 / 1,000,000 *"
                "\rsample_1: 1,000,000 / 1,000,000 /\rsample_1: 1,000,000 / 1,000,000  \n"
                "\rsample_2: 0 / 1,000,000 *\rsample_2: 1,000,000 / 1,000,000 *"
                "\rsample_2: 1,000,000 / 1,000,000 /\rsample_2: 1,000,000 / 1,000,000  \n");
  EXPECT_EQ(third.status, 0);
  EXPECT_EQ(first.finish().status, 0);
  EXPECT_EQ(waiting.finish().status, 0);
  // The records still name the files by the path as typed.
  EXPECT_EQ(startingWith(messages(), {"FilePath: "}),
            (std::vector<std::string>{"FilePath: " + (d / "sample_1").string(),
                                      "FilePath: " + (d / "sample_2").string()}));
  EXPECT_EQ(testutil::fs::file_size(old / "sample_1"), 1000u);  // the waiting run's, last
  EXPECT_EQ(testutil::fs::file_size(old / "sample_2"), 20000000u);
  EXPECT_EQ(testutil::fs::file_size(other / "sample_1"), 1000000u);
  EXPECT_EQ(testutil::fs::file_size(other / "sample_2"), 1000000u);
  for (const path& file : {old / "sample_1", old / "sample_2", other / "sample_1"}) {
    EXPECT_FALSE(hasRunOfZeros(readFile(file))) << file;
  }
}

// A file system unmounted under a run (umount -l, as an automounter or a
// pulled disk does): the rest of the files go to the file system the run
// opened, never into the bare mount point beneath it.
TEST_P(NativeProgram, AFolderUnmountedUnderTheRun) {
  const path mnt = tmp.path / "mnt";
  testutil::fs::create_directories(mnt);
  if (mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64m") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  const int mounted = open(mnt.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(mounted, 0);
  HeldRun run = heldInFirstBlock(*this, mnt, {"-n", "2"}, home);
  EXPECT_TRUE(run.held());
  ASSERT_EQ(umount2(mnt.c_str(), MNT_DETACH), 0);
  EXPECT_EQ(run.finish().status, 0);
  EXPECT_TRUE(listDir(mnt).empty());
  struct stat st {};
  for (const char* name : {"sample_1", "sample_2"}) {
    ASSERT_EQ(fstatat(mounted, name, &st, 0), 0) << name;
    EXPECT_EQ(st.st_size, 20000000) << name;
  }
  close(mounted);
}

// The working directory deeper than PATH_MAX, the target when -d is not
// given: the folder is opened a piece of its path at a time.
TEST_P(NativeProgram, AWorkingDirectoryDeeperThanPathMax) {
  const std::string name(200, 'x');
  int fd = open(work.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  std::string deep = work.string();
  for (int i = 0; i < 25; ++i) {
    ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
    const int next = openat(fd, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    ASSERT_GE(next, 0);
    fd = next;
    deep += "/" + name;
  }
  ASSERT_GT(deep.size(), std::size_t{PATH_MAX});
  RunOptions opt = options({"-n", "2", "-s", "100"});
  opt.inChild = [fd] {
    if (fchdir(fd) != 0) _exit(125);
  };
  const RunResult r = testutil::runProgram(opt);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, logLine() + kNote +
                       "\rsample_1: 0 / 100 *\rsample_1: 100 / 100 *\rsample_1: 100 / 100 /"
                       "\rsample_1: 100 / 100  \n"
                       "\rsample_2: 0 / 100 *\rsample_2: 100 / 100 *\rsample_2: 100 / 100 /"
                       "\rsample_2: 100 / 100  \n");
  EXPECT_EQ(startingWith(messages(), {"FilePath: "}),
            (std::vector<std::string>{"FilePath: " + deep + "/sample_1",
                                      "FilePath: " + deep + "/sample_2"}));
  struct stat st {};
  for (const char* file : {"sample_1", "sample_2"}) {
    ASSERT_EQ(fstatat(fd, file, &st, 0), 0) << file;
    EXPECT_EQ(st.st_size, 100);
  }
  close(fd);
  // The tree is too deep for remove_all to take by its path.
  EXPECT_EQ(system(("cd " + work.string() + " && rm -rf " + name).c_str()), 0);
}

// A folder its users may write but not read (a drop box, mode 0333) cannot
// be locked whole; each sample file is locked instead, so that a second run
// waits for the file the first is writing rather than emptying it.
TEST_P(NativeProgram, AFolderThatCannotBeReadIsLockedFileByFile) {
  // Its runs need a user whom the folder's mode binds.
  const bool asRoot = geteuid() == 0;
  const auto asNobody = [asRoot] {
    if (asRoot && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
  };
  testutil::fs::permissions(tmp.path, testutil::fs::perms::owner_all |
                                          testutil::fs::perms::group_exec |
                                          testutil::fs::perms::others_exec);
  const path box = tmp.path / "box";
  const path home2 = otherHome("home2");
  testutil::fs::create_directories(box);
  for (const path& p : {home, home2, work}) {
    testutil::fs::permissions(p, testutil::fs::perms::all);
  }
  testutil::fs::permissions(box, static_cast<testutil::fs::perms>(0333));
  HeldRun first = heldInFirstBlock(*this, box, {"-n", "1"}, home, asNobody);
  EXPECT_TRUE(first.held());
  const std::string file = (box / "sample_1").string();
  RunOptions opt = optionsWithHome(home2, {"-d", box.string(), "-n", "1", "-s", "1000"});
  opt.inChild = asNobody;
  PipedRun second(opt);
  EXPECT_TRUE(second.readUntil(waitingLine(file))) << second.output();
  EXPECT_EQ(first.finish().status, 0);
  const RunResult r2 = second.finish();
  EXPECT_EQ(r2.status, 0);
  EXPECT_EQ(r2.out, logLineOf(home2) + kNote + waitingLine(file) + kThousandBytes);
  EXPECT_EQ(startingWith(logMessagesOf(home2), {"Wait: "}),
            (std::vector<std::string>{"Wait: another run is writing into " + file,
                                      "Wait: the other run has ended"}));
  testutil::fs::permissions(box, testutil::fs::perms::owner_all);
  const std::string bytes = readFile(box / "sample_1");
  EXPECT_EQ(bytes.size(), 1000u);
  EXPECT_FALSE(hasRunOfZeros(bytes));
}

// A sample file under a lease (an oplock of Samba, a delegation of NFS):
// the run waits until the holder has let go, as a blocking open would.
TEST_P(NativeProgram, ASampleFileUnderALeaseIsWaitedFor) {
  const path file = work / "sample_1";
  testutil::writeFile(file, "held");
  int ready[2];
  ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    // The break is noticed by asking, not by SIGIO, which would end it.
    signal(SIGIO, SIG_IGN);
    const int fd = open(file.c_str(), O_RDONLY);
    const bool leased = fd >= 0 && fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
    const char answer = leased ? 'y' : 'n';
    if (write(ready[1], &answer, 1) != 1 || !leased) _exit(1);
    for (int i = 0; i < 30000 && fcntl(fd, F_GETLEASE) == F_RDLCK; ++i) usleep(1000);
    usleep(200000);  // and takes its time to let go
    fcntl(fd, F_SETLEASE, F_UNLCK);
    _exit(0);
  }
  close(ready[1]);
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  close(ready[0]);
  if (answer != 'y') {
    waitpid(holder, nullptr, 0);
    GTEST_SKIP() << "no leases here";
  }
  const RunResult r = run({"-n", "1", "-s", "1000"});
  int raw = -1;
  waitpid(holder, &raw, 0);
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << "the lease's holder";
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, logLine() + kNote + kThousandBytes);
  EXPECT_EQ(testutil::fs::file_size(file), 1000u);
}

#endif  // __linux__

// ---------------------------------------------------------------- the log

// HOME on a full file system: the first record that cannot be written sends
// the records to standard error, after one that says why.
TEST_P(NativeProgram, ALogThatCannotGrowGoesOnOnStandardError) {
  testutil::SmallTmpfs full(tmp.path / "fullhome");
  if (!full.mounted) GTEST_SKIP() << "cannot mount a tmpfs here";
  testutil::fs::create_directories(full.path / ".logs");
  testutil::writeFile(full.path / "filler", std::string(2 << 20, 'x'));  // as much as fits
  const std::string log = (full.path / ".logs/brimfold_last.log").string();
  RunOptions opt = options({"-d", "/missing", "-n", "1", "-s", "1"});
  opt.env[0] = "HOME=" + full.path.string();
  const RunResult r = testutil::runProgram(opt);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "LogPath: " + log + "\n" + kNote + "'/missing/sample_1' の作成に失敗しました\n");
  EXPECT_EQ(testutil::fs::file_size(log), 0u);
  EXPECT_EQ(messagesOf(parseRecords(r.err)),
            (std::vector<std::string>{
                "Errer: write " + log + ": no space left on device",
                "LogPath: " + log,
                "End: func initLogger",
                "len(os.Args) = 7",
                "Start: func brimfold",
                "dir=/missing, size=1, num=1",
                "10485760 0",
                "1",
                "sample_ 1 sample_%01d",
                "FilePath: /missing/sample_1",
                "Errer: open /missing/sample_1: no such file or directory",
            }));
}

// Control characters from outside are escaped in the records, so that each
// record is one line and the log holds no terminal escape sequence; the
// console shows the text as it came.
TEST_P(E2E, EveryRecordIsOneLine) {
  const std::string dir = "/x\x1b[31mRED\ndir\tD\x7f";
  const RunResult r = run({"-d", dir, "-n", "1", "-s", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, logLine() + kNote + "'" + dir + "/sample_1' の作成に失敗しました\n");
  const std::string log = readFile(logPath());
  EXPECT_EQ(log.find('\x1b'), std::string::npos);
  EXPECT_EQ(log.find('\x7f'), std::string::npos);
  const std::string shown = "/x\\x1b[31mRED\\ndir\\tD\\x7f";
  EXPECT_EQ(startingWith(messages(), {"dir=", "FilePath: ", "Errer: "}),
            (std::vector<std::string>{
                "dir=" + shown + ", size=1, num=1",
                "FilePath: " + shown + "/sample_1",
                "Errer: open " + shown + "/sample_1: no such file or directory",
            }));
}

// ---------------------------------- a working folder with "\" in its name

// Run without -d, the files go into the folder the run started in, though
// a backslash in its name shows as "/" in the menu and the records (and in
// the help, tested above); the folder that the shown text names is left
// alone. A folder given with -d keeps its documented conversion of "\" to
// "/".
TEST_P(E2E, AWorkingFolderWithABackslashInItsName) {
  const path parent = tmp.path / "x";
  const path started = parent / "a\\b";
  const path lookalike = parent / "a" / "b";
  const std::string shownDir = parent.string() + "/a/b";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    int status;
    path into;
    path untouched;
  };
  const Case kCases[] = {
      {"batch", {"-n", "2", "-s", "10"}, "", 0, started, lookalike},
      {"menu", {}, "3\n2\n2\nB\n10\n0\nq\n", 1, started, lookalike},
      {"-d", {"-d", started.string(), "-n", "2", "-s", "10"}, "", 0, lookalike, started},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testutil::fs::remove_all(parent);
    testutil::fs::create_directories(started);
    testutil::fs::create_directories(lookalike);
    RunOptions opt = options(c.args, c.input);
    opt.cwd = started.string();
    const RunResult r = testutil::runProgram(opt);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(listDir(c.into), (std::vector<std::string>{"sample_1", "sample_2"}));
    EXPECT_EQ(testutil::fs::file_size(c.into / "sample_2"), 10u);
    EXPECT_EQ(listDir(c.untouched), std::vector<std::string>{});
    EXPECT_EQ(listDir(parent), (std::vector<std::string>{"a", "a\\b"}));
    EXPECT_EQ(startingWith(messages(), {"FilePath: "}),
              (std::vector<std::string>{"FilePath: " + shownDir + "/sample_1",
                                        "FilePath: " + shownDir + "/sample_2"}));
    if (c.args.empty()) {
      EXPECT_NE(r.out.find(menuText(shownDir, "10,485,760", "10")), std::string::npos) << r.out;
    }
  }
}

}  // namespace
