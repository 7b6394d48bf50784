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

// Any help word, wherever it stands, shows the help text alone. Its default
// folder is the working folder as the program shows it (under Wine Z:\...,
// shown with "/"); cmd passes the Windows program's name on as typed.
TEST_P(EveryPlatform, HelpRequests) {
  for (const char* word : {"-h", "-help", "--h", "--help", "-h=1", "--help=x"}) {
    SCOPED_TRACE(word);
    const RunResult r = run({"-n", "1", word, "-x"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, logLine());
    EXPECT_EQ(r.err, helpFor(runner().helpName(), shown(work)));
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"LogPath: " + logPath(), "End: func initLogger"}));
    EXPECT_TRUE(listDir(work).empty());
  }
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

const OptionErrorCase kOptionErrors[] = {
    {{"-x"}, "flag provided but not defined: -x"},
    {{"-s", "abc"}, "invalid value \"abc\" for flag -s: parse error"},
    {{"-n", "3", "-d"}, "flag needs an argument: -d"},
    {{"-n", "08"}, "invalid value \"08\" for flag -n: parse error"},
    {{"-s="}, "invalid value \"\" for flag -s: parse error"},
    {{"---n", "3"}, "bad flag syntax: ---n"},
    {{"-=5"}, "bad flag syntax: -=5"},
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
  EXPECT_EQ(r.out, logLine() + kNote + testutil::fullDiskProgress(d));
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

// Once the input ends the menu ends too, wherever it was waiting.
TEST_P(EveryPlatform, EndOfInputEndsTheMenu) {
  struct Case {
    const char* input;
    std::string tail;  // what is shown after the first menu
  };
  const Case kCases[] = {
      {"", ""},
      {"1\n", "作成先ディレクトリのパスを入力してください:"},
      {"2\n", "容量単位を入力してください [B/KB/MB/GB/TB]:"},
      {"2\nMB\n", "容量単位を入力してください [B/KB/MB/GB/TB]:サイズを入力してください:"},
      // With the line ends a Windows editor writes.
      {"2\r\nMB\r\n", "容量単位を入力してください [B/KB/MB/GB/TB]:サイズを入力してください:"},
      {"3\n", "作成個数を入力してください:"},
      {"d\n", "Debug:"},
      {"x\n", "x\n対応する数字を入力して下さい\n" + menu()},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.input);
    const RunResult r = run({}, c.input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, logLine() + menu() + c.tail);
  }
}

}  // namespace
