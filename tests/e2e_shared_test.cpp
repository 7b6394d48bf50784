// The scenarios every build of the program goes through, each a table of
// cases run by every platform (tests/runner.h): "EveryPlatform.Case/Native",
// ".../Arm64" and ".../Wine". A platform whose program is not configured
// skips and says why. Cases that only one platform can make stay in tables
// of their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_output.h"
#include "runner.h"
#include "test_util.h"

namespace {

namespace fs = testutil::fs;
using testutil::helpFor;
using testutil::kNote;
using testutil::listDir;
using testutil::Platform;
using testutil::progress;
using testutil::RunResult;
using testutil::startingWith;

class EveryPlatform : public testutil::ProgramTest, public ::testing::WithParamInterface<Platform> {
 protected:
  void SetUp() override { start(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(, EveryPlatform,
                         ::testing::Values(Platform::kNative, Platform::kArm64, Platform::kWine),
                         testutil::PlatformName());

// A help word shows the help text alone, whatever stands around it (the
// other help words are the command line's unit tests). Its default folder
// is the working folder as the program shows it (under Wine Z:\..., shown
// with "/"); cmd passes the Windows program's name on as typed.
TEST_P(EveryPlatform, HelpRequest) {
  const RunResult r = run({"-n", "1", "-h", "-x"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, logLine());
  EXPECT_EQ(r.err, helpFor(runner().helpName(), shown(work)));
  EXPECT_EQ(messages(),
            (std::vector<std::string>{"LogPath: " + logPath(), "End: func initLogger"}));
  EXPECT_TRUE(listDir(work).empty());
}

// Files that cannot be created: each failure is shown and recorded, and the
// run goes on with the next file. The reason is the system's own wording,
// but for a folder in the file's place, where the program has its own
// (Windows would say "Access is denied").
TEST_P(EveryPlatform, FilesThatCannotBeCreated) {
  const fs::path data = tmp.path / "data";
  const fs::path missing = tmp.path / "missing";
  fs::create_directories(work / "sample_2");  // a directory in the way
  fs::create_directories(data / "sample_2");
  testutil::writeFile(work / "plain", "x");
  struct Failure {
    std::string path;          // as shown
    const char* linuxWording;  // the reason on Linux
    bool ownWording;           // the reason is the program's own everywhere
  };
  struct Case {
    std::string dir;  // as typed
    const char* num;
    std::string lines;  // console bytes after the "Note: " line
    std::vector<Failure> failures;
    fs::path written;  // the one file of 4 bytes that the run writes, if any
  };
  const auto failed = [](const std::string& path) {
    return "'" + path + "' の作成に失敗しました\n";
  };
  const Case kCases[] = {
      {"missing",
       "2",
       failed("missing/sample_1") + failed("missing/sample_2"),
       {{"missing/sample_1", "no such file or directory", false},
        {"missing/sample_2", "no such file or directory", false}},
       {}},
      {"plain",
       "2",
       failed("plain/sample_1") + failed("plain/sample_2"),
       {{"plain/sample_1", "not a directory", false}, {"plain/sample_2", "not a directory", false}},
       {}},
      {"",
       "2",
       progress("sample_1", "4") + failed("sample_2"),
       {{"sample_2", "is a directory", true}},
       work / "sample_1"},
      {typed(missing),
       "1",
       failed(shown(missing / "sample_1")),
       {{shown(missing / "sample_1"), "no such file or directory", false}},
       {}},
      {typed(data),
       "2",
       progress("sample_1", "4") + failed(shown(data / "sample_2")),
       {{shown(data / "sample_2"), "is a directory", true}},
       data / "sample_1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.dir);
    std::error_code ec;
    fs::remove(work / "sample_1", ec);
    const RunResult r = run({"-d=" + c.dir, "-n", c.num, "-s", "4"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, logLine() + kNote + c.lines);
    const std::vector<testutil::Record> errors = startingWith(records(), {"Errer: "});
    ASSERT_EQ(errors.size(), c.failures.size());
    for (std::size_t i = 0; i < errors.size(); ++i) {
      const Failure& f = c.failures[i];
      EXPECT_EQ(errors[i].file, "file_generator.cpp");
      const std::string prefix = "Errer: open " + f.path + ": ";
      if (f.ownWording) {
        EXPECT_EQ(errors[i].message, prefix + f.linuxWording);
      } else {
        testutil::expectFailure(runner(), errors[i].message, prefix, f.linuxWording);
      }
    }
    EXPECT_EQ(fs::exists(work / "sample_1"), c.written == work / "sample_1");
    if (!c.written.empty()) {
      EXPECT_EQ(fs::file_size(c.written), 4u);
    }
  }
}

struct OptionErrorCase {
  std::vector<std::string> args;
  const char* error;
};

// What the platform can change of an option error; the grammar itself is
// the command line's unit tests.
const OptionErrorCase kOptionErrors[] = {
    {{"-x"}, "flag provided but not defined: -x"},
    // Beyond 64 bits on every platform, where Windows' long has 32.
    {{"-s", "9223372036854775808"},
     "invalid value \"9223372036854775808\" for flag -s: value out of range"},
    // On Windows it arrives through the UTF-16 command line, not the ANSI
    // code page.
    {{"-n", "日本"}, "invalid value \"日本\" for flag -n: parse error"},
    // Wine quotes the word; the program must take the quotes off again.
    {{"-s", "1 000"}, "invalid value \"1 000\" for flag -s: parse error"},
};

// Bytes that are no text, which only a Linux command line carries as they
// are.
const OptionErrorCase kLinuxOptionErrors[] = {
    {{"-n", "\x1b[31m日本\xff"}, "invalid value \"\\x1b[31m日本\\xff\" for flag -n: parse error"},
};

// The error, then the help text on standard error; the log holds its
// first records only, and nothing is written.
TEST_P(EveryPlatform, OptionErrors) {
  std::vector<OptionErrorCase> cases(std::begin(kOptionErrors), std::end(kOptionErrors));
  if (runner().platform() != Platform::kWine) {
    cases.insert(cases.end(), std::begin(kLinuxOptionErrors), std::end(kLinuxOptionErrors));
  }
  for (const OptionErrorCase& c : cases) {
    SCOPED_TRACE(c.error);
    const RunResult r = testutil::runProgram(options(c.args, "", "brimfold"));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, logLine());
    EXPECT_EQ(r.err,
              std::string(c.error) + "\n" + helpFor(runner().helpName("brimfold"), shown(work)));
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"LogPath: " + logPath(), "End: func initLogger"}));
    EXPECT_TRUE(listDir(work).empty());
  }
}

// A full file system, where the test may mount a small tmpfs: the write
// fails, and the program reports it and goes on with the next file.
TEST_P(EveryPlatform, FullFileSystem) {
  testutil::SmallTmpfs mnt(tmp.path / "small");
  if (!mnt.mounted) GTEST_SKIP() << "cannot mount a tmpfs here";
  const RunResult r = run({"-d", typed(mnt.path), "-n", "2", "-s", "2000000"});
  EXPECT_EQ(r.status, 1);
  const std::string d = shown(mnt.path);
  // The first file fills the file system, neither is written in full.
  std::string lines;
  for (const std::string name : {"sample_1", "sample_2"}) {
    lines += "\r" + name + ": 0 / 2,000,000 *\r" + name + ": 2,000,000 / 2,000,000 *\r" + name +
             ": 2,000,000 / 2,000,000 /\n'" + d + "/" + name + "' への書き込みに失敗しました\n";
  }
  EXPECT_EQ(r.out, logLine() + kNote + lines);
  EXPECT_LE(testutil::fs::file_size(mnt.path / "sample_1"), 1048576u);
  EXPECT_EQ(testutil::fs::file_size(mnt.path / "sample_2"), 0u);
  const std::vector<std::string> errors = startingWith(messages(), {"Errer: "});
  ASSERT_EQ(errors.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    testutil::expectFailure(runner(), errors[i],
                            "Errer: write " + d + "/sample_" + std::to_string(i + 1) + ": ",
                            "no space left on device");
  }
}

// Once the input ends the menu ends too, wherever it was waiting. Where it
// waits is the menu's own logic, the same on every platform; the Windows
// program runs the cases its system changes: input that is over at once, a
// Windows editor's line ends, and the pause after an answer it does not
// know.
TEST_P(EveryPlatform, EndOfInputEndsTheMenu) {
  struct Case {
    const char* input;
    std::string tail;  // what is shown after the first menu
    bool onWindows;
  };
  const Case kCases[] = {
      {"", "", true},
      {"1\n", "作成先ディレクトリのパスを入力してください:", false},
      {"2\n", "容量単位を入力してください [B/KB/MB/GB/TB]:", false},
      {"2\nMB\n", "容量単位を入力してください [B/KB/MB/GB/TB]:サイズを入力してください:", false},
      {"2\r\nMB\r\n", "容量単位を入力してください [B/KB/MB/GB/TB]:サイズを入力してください:", true},
      {"3\n", "作成個数を入力してください:", false},
      {"d\n", "Debug:", false},
      {"x\n", "x\n対応する数字を入力して下さい\n" + menu(), true},
  };
  for (const Case& c : kCases) {
    if (runner().platform() == Platform::kWine && !c.onWindows) continue;
    SCOPED_TRACE(c.input);
    const RunResult r = run({}, c.input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, logLine() + menu() + c.tail);
  }
}

}  // namespace
