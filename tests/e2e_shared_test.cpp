// The scenarios every build of the program goes through, each a table of
// cases run by every platform's own test program (tests/runner.h):
// "EveryPlatform.Case/Linux", ".../Arm64" and ".../Windows". A row that only
// some platforms can make says which.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "program_output.h"
#include "runner.h"
#include "test_util.h"

namespace {

namespace fs = testutil::fs;
using testutil::hasMessage;
using testutil::helpFor;
using testutil::kEveryPlatform;
using testutil::kLinuxPrograms;
using testutil::kNote;
using testutil::listDir;
using testutil::Platforms;
using testutil::RunResult;
using testutil::startingWith;
using testutil::TempDir;

BRIMFOLD_E2E_SUITE(EveryPlatform, kEveryPlatform);

// Seconds since 1970 of a date and time of the proleptic Gregorian
// calendar, taken as UTC (Howard Hinnant's days_from_civil).
std::int64_t civilSeconds(std::int64_t y, unsigned m, unsigned d, int hh, int mm, int ss) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t days = era * 146097 + static_cast<std::int64_t>(doe) - 719468;
  return days * 86400 + hh * 3600 + mm * 60 + ss;
}

// Seconds since 1970 of a record's "YYYY/MM/DD HH:MM:SS", taken as UTC.
std::int64_t stampSeconds(const std::string& time) {
  int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
  std::sscanf(time.c_str(), "%d/%d/%d %d:%d:%d", &y, &m, &d, &hh, &mm, &ss);
  return civilSeconds(y, static_cast<unsigned>(m), static_cast<unsigned>(d), hh, mm, ss);
}

// The local time of the runs now, as seconds since 1970: Tokyo's, the zone
// the runs on POSIX and under Wine from Linux are given (runner.h); the
// Windows program on Windows has the zone of the system, which is this
// test program's own.
std::int64_t localSecondsNow(const testutil::Runner& runner) {
  const std::time_t now = std::time(nullptr);
  if (runner.platform() != testutil::Platform::kWindows) return now + 9 * 3600;
  const std::tm local = *std::localtime(&now);
  return civilSeconds(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                      static_cast<unsigned>(local.tm_mday), local.tm_hour, local.tm_min,
                      local.tm_sec);
}

// What a run of three files of 15,000,000 bytes prints after its Note line.
const char* const kThreeFilesOf15Mb =
    "\rsample_1: 0 / 15,000,000 *"
    "\rsample_1: 10,485,760 / 15,000,000 *\rsample_1: 10,485,760 / 15,000,000 /"
    "\rsample_1: 10,485,760 / 15,000,000  "
    "\rsample_1: 15,000,000 / 15,000,000 *\rsample_1: 15,000,000 / 15,000,000 /"
    "\rsample_1: 15,000,000 / 15,000,000  \n"
    "\rsample_2: 0 / 15,000,000 *"
    "\rsample_2: 10,485,760 / 15,000,000 *\rsample_2: 10,485,760 / 15,000,000 /"
    "\rsample_2: 10,485,760 / 15,000,000  "
    "\rsample_2: 15,000,000 / 15,000,000 *\rsample_2: 15,000,000 / 15,000,000 /"
    "\rsample_2: 15,000,000 / 15,000,000  \n"
    "\rsample_3: 0 / 15,000,000 *"
    "\rsample_3: 10,485,760 / 15,000,000 *\rsample_3: 10,485,760 / 15,000,000 /"
    "\rsample_3: 10,485,760 / 15,000,000  "
    "\rsample_3: 15,000,000 / 15,000,000 *\rsample_3: 15,000,000 / 15,000,000 /"
    "\rsample_3: 15,000,000 / 15,000,000  \n";

// Files of a size beyond one block, into a folder given by its path: the
// exact console bytes and records, files of fresh random data each, the
// partial block too, and the records' times in local time to the
// microsecond. On Windows the folder is typed with "\" and shown with "/",
// and redirected output is the UTF-8 bytes as they are, with "\n" line ends.
TEST_P(EveryPlatform, BatchWritesExactFilesWithOneProgressLineEach) {
  const fs::path data = tmp.path / "data";
  fs::create_directories(data);
  const std::int64_t before = localSecondsNow(runner());
  const RunResult r = run({"-d", typed(data), "-n", "3", "-s", "15000000"});
  const std::int64_t after = localSecondsNow(runner());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, logLine() + kNote + kThreeFilesOf15Mb);

  const std::vector<testutil::Record> recs = records();
  const std::string d = shown(data);
  EXPECT_EQ(testutil::sourcedMessages(recs),
            (std::vector<std::string>{
                "run_log.cpp: LogPath: " + logPath(),
                "run_log.cpp: End: func initLogger",
                "main.cpp: len(os.Args) = 7",
                "file_generator.cpp: Start: func brimfold",
                "file_generator.cpp: dir=" + typed(data) + ", size=15000000, num=3",
                "file_generator.cpp: 10485760 1",
                "file_generator.cpp: 4514240",
                "file_generator.cpp: sample_ 1 sample_%01d",
                "file_generator.cpp: FilePath: " + d + "/sample_1",
                "file_generator.cpp: FilePath: " + d + "/sample_2",
                "file_generator.cpp: FilePath: " + d + "/sample_3",
            }));
  bool wholeMillis = true;
  std::string previous;
  for (const testutil::Record& rec : recs) {
    const std::int64_t at = stampSeconds(rec.time);
    EXPECT_GE(at, before - 1) << rec.time;
    EXPECT_LE(at, after + 1) << rec.time;
    EXPECT_GE(rec.time, previous);
    previous = rec.time;
    if (rec.time.substr(23) != "000") wholeMillis = false;
  }
  EXPECT_FALSE(wholeMillis) << "the log times stop at milliseconds";

  EXPECT_EQ(listDir(data), (std::vector<std::string>{"sample_1", "sample_2", "sample_3"}));
  std::set<std::string> contents;
  for (const char* name : {"sample_1", "sample_2", "sample_3"}) {
    const std::string bytes = testutil::readFile(data / name);
    EXPECT_EQ(bytes.size(), 15000000u) << name;
    // The partial block is fresh data, not a copy of the whole block's start.
    EXPECT_NE(bytes.substr(10485760, 4096), bytes.substr(0, 4096)) << name;
    contents.insert(bytes);
  }
  EXPECT_EQ(contents.size(), 3u);
  EXPECT_TRUE(listDir(work).empty());
}

TEST_P(EveryPlatform, BlockBoundariesInTheProgressLine) {
  struct Case {
    const char* size;
    std::string line;  // everything after the "Note: " line
  };
  const Case kCases[] = {
      {"0", "\rsample_1: 0 / 0 *\rsample_1: 0 / 0 *\rsample_1: 0 / 0 /\rsample_1: 0 / 0  \n"},
      {"1000",
       "\rsample_1: 0 / 1,000 *\rsample_1: 1,000 / 1,000 *"
       "\rsample_1: 1,000 / 1,000 /\rsample_1: 1,000 / 1,000  \n"},
      {"10485760",
       "\rsample_1: 0 / 10,485,760 *"
       "\rsample_1: 10,485,760 / 10,485,760 *\rsample_1: 10,485,760 / 10,485,760 /"
       "\rsample_1: 10,485,760 / 10,485,760  "
       "\rsample_1: 10,485,760 / 10,485,760 *\rsample_1: 10,485,760 / 10,485,760 /"
       "\rsample_1: 10,485,760 / 10,485,760  \n"},
      {"25000000",
       "\rsample_1: 0 / 25,000,000 *"
       "\rsample_1: 10,485,760 / 25,000,000 *\rsample_1: 10,485,760 / 25,000,000 /"
       "\rsample_1: 10,485,760 / 25,000,000  "
       "\rsample_1: 20,971,520 / 25,000,000 *\rsample_1: 20,971,520 / 25,000,000 /"
       "\rsample_1: 20,971,520 / 25,000,000  "
       "\rsample_1: 25,000,000 / 25,000,000 *\rsample_1: 25,000,000 / 25,000,000 /"
       "\rsample_1: 25,000,000 / 25,000,000  \n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.size);
    const RunResult r = run({"-n", "1", "-s", c.size});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, logLine() + kNote + c.line);
    EXPECT_EQ(testutil::fs::file_size(work / "sample_1"), std::stoull(c.size));
    const std::vector<std::string> m = messages();
    const std::int64_t size = std::stoll(c.size);
    EXPECT_EQ(startingWith(m, {"10485760 "}),
              (std::vector<std::string>{"10485760 " + std::to_string(size / 10485760)}));
    EXPECT_TRUE(hasMessage(m, std::to_string(size % 10485760)));
  }
}

TEST_P(EveryPlatform, FileNamesFollowTheCount) {
  struct Case {
    const char* num;
    const char* first;
    const char* last;
    std::size_t files;
    const char* formatRecord;
  };
  const Case kCases[] = {
      {"9", "sample_1", "sample_9", 9, "sample_ 1 sample_%01d"},
      {"10", "sample_01", "sample_10", 10, "sample_ 2 sample_%02d"},
      {"100", "sample_001", "sample_100", 100, "sample_ 3 sample_%03d"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.num);
    TempDir out;
    const RunResult r = run({"-d", typed(out.path), "-s", "3", "-n", c.num});
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> names = listDir(out.path);
    ASSERT_EQ(names.size(), c.files);
    EXPECT_EQ(names.front(), c.first);
    EXPECT_EQ(names.back(), c.last);
    for (const std::string& name : names) EXPECT_EQ(testutil::fs::file_size(out.path / name), 3u);
    EXPECT_EQ(startingWith(messages(), {"sample_ "}), std::vector<std::string>{c.formatRecord});
  }
}

TEST_P(EveryPlatform, NoFilesForACountBelowOne) {
  struct Case {
    const char* num;
    const char* formatRecord;
  };
  for (const Case& c : {Case{"0", "sample_ 1 sample_%01d"}, Case{"-1", "sample_ 2 sample_%02d"}}) {
    SCOPED_TRACE(c.num);
    const RunResult r = run({"-n", c.num, "-s", "5"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, logLine() + kNote);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(listDir(work).empty());
    const std::vector<std::string> m = messages();
    EXPECT_TRUE(startingWith(m, {"FilePath: "}).empty());
    EXPECT_EQ(startingWith(m, {"dir="}),
              std::vector<std::string>{"dir=" + shown(work) + ", size=5, num=" + c.num});
    EXPECT_EQ(startingWith(m, {"sample_ "}), std::vector<std::string>{c.formatRecord});
  }
}

TEST_P(EveryPlatform, NegativeSizeIsRefused) {
  const RunResult r = run({"-s", "-1", "-n", "2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, logLine() + "ファイルサイズには0以上の値を指定してください\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "LogPath: " + logPath(),
                            "End: func initLogger",
                            "len(os.Args) = 5",
                            "Start: func brimfold",
                            "dir=" + shown(work) + ", size=-1, num=2",
                            "Errer: size must be 0 or more: -1",
                        }));
  EXPECT_TRUE(listDir(work).empty());
}

TEST_P(EveryPlatform, EachRunEmptiesTheLog) {
  ASSERT_EQ(run({"-n", "0"}).status, 0);
  ASSERT_TRUE(hasMessage(messages(), "Start: func brimfold"));
  ASSERT_EQ(run({"-h"}).status, 0);
  EXPECT_EQ(messages(),
            (std::vector<std::string>{"LogPath: " + logPath(), "End: func initLogger"}));
}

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
  const std::string written =
      "\rsample_1: 0 / 4 *\rsample_1: 4 / 4 *\rsample_1: 4 / 4 /\rsample_1: 4 / 4  \n";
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
       written + failed("sample_2"),
       {{"sample_2", "is a directory", true}},
       work / "sample_1"},
      {typed(missing),
       "1",
       failed(shown(missing / "sample_1")),
       {{shown(missing / "sample_1"), "no such file or directory", false}},
       {}},
      {typed(data),
       "2",
       written + failed(shown(data / "sample_2")),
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
  Platforms on = kEveryPlatform;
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
    // Bytes that are no text, which only a Linux command line carries as
    // they are.
    {{"-n", "\x1b[31m日本\xff"},
     "invalid value \"\\x1b[31m日本\\xff\" for flag -n: parse error",
     kLinuxPrograms},
};

// The error, then the help text on standard error; the log holds its
// first records only, and nothing is written.
TEST_P(EveryPlatform, OptionErrors) {
  for (const OptionErrorCase& c : testutil::rowsOn(GetParam(), kOptionErrors)) {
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
// fails, and the program reports it and goes on with the next file. The
// Windows program meets it under Wine from Linux, which mounts the tmpfs.
BRIMFOLD_E2E_SUITE(FullDisk, kLinuxPrograms | testutil::kWineHosted);

TEST_P(FullDisk, FullFileSystem) {
  testutil::SmallTmpfs mnt(tmp.path / "small");
  if (!mnt.mounted) GTEST_SKIP() << "cannot mount a tmpfs here";
  const RunResult r = run({"-d", typed(mnt.path), "-n", "2", "-s", "2000000"});
  EXPECT_EQ(r.status, 1);
  const std::string d = shown(mnt.path);
  // The first file fills the file system, neither is written in full.
  EXPECT_EQ(r.out, logLine() + kNote +
                       "\rsample_1: 0 / 2,000,000 *\rsample_1: 2,000,000 / 2,000,000 *"
                       "\rsample_1: 2,000,000 / 2,000,000 /\n'" +
                       d + "/sample_1' への書き込みに失敗しました\n" +
                       "\rsample_2: 0 / 2,000,000 *\rsample_2: 2,000,000 / 2,000,000 *"
                       "\rsample_2: 2,000,000 / 2,000,000 /\n'" +
                       d + "/sample_2' への書き込みに失敗しました\n");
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
    Platforms on;
  };
  const Case kCases[] = {
      {"", "", kEveryPlatform},
      {"1\n", "作成先ディレクトリのパスを入力してください:", kLinuxPrograms},
      {"2\n", "容量単位を入力してください [B/KB/MB/GB/TB]:", kLinuxPrograms},
      {"2\nMB\n",
       "容量単位を入力してください [B/KB/MB/GB/TB]:サイズを入力してください:", kLinuxPrograms},
      {"2\r\nMB\r\n",
       "容量単位を入力してください [B/KB/MB/GB/TB]:サイズを入力してください:", kEveryPlatform},
      {"3\n", "作成個数を入力してください:", kLinuxPrograms},
      {"d\n", "Debug:", kLinuxPrograms},
      {"x\n", "x\n対応する数字を入力して下さい\n" + menu(), kEveryPlatform},
  };
  for (const Case& c : testutil::rowsOn(GetParam(), kCases)) {
    SCOPED_TRACE(c.input);
    const RunResult r = run({}, c.input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, logLine() + menu() + c.tail);
  }
}

// A standard stream closed before the program starts (Wine gives it no
// handle): console writes then go nowhere, not into a sample file or the
// log, and reads end the input. Each row is a test of its own,
// "ClosedStream.Case/Linux" and ".../Windows"; not under qemu, whose own
// files would take the closed descriptor.
struct ClosedStreamCase {
  const char* name;
  int closed;                     // the descriptor closed in the child
  bool noLog;                     // the home folder is a file: the records go to standard error
  std::vector<std::string> args;  // after "-d <folder>" for a run that writes files
  int status;
  Platforms on;
};

constexpr Platforms kWithoutQemu = testutil::kLinuxOnly | testutil::kWindowsOnly;

const ClosedStreamCase kClosedStreams[] = {
    {"StdoutWithALog", 1, false, {"-n", "3", "-s", "20000000"}, 0, kWithoutQemu},
    {"StdoutWithoutALog", 1, true, {"-n", "3", "-s", "20000000"}, 0, kWithoutQemu},
    {"StdinAtTheMenu", 0, false, {}, 1, kWithoutQemu},
    // The error and the help text go nowhere, not into the log. (The
    // Windows program, which finds no handle there, records that it cannot
    // write them.)
    {"StderrAndAnOptionError", 2, false, {"-x"}, 2, testutil::kLinuxOnly},
};

void checkClosedStream(testutil::ProgramTest& t, const ClosedStreamCase& c) {
  const fs::path data = t.tmp.path / "data";
  fs::create_directories(data);
  if (c.noLog) {
    testutil::writeFile(t.tmp.path / "plain", "a file, so that no log can be made");
    t.profile = t.typed(t.tmp.path / "plain");
  }
  const bool writes = c.args.size() > 1;
  std::vector<std::string> args = c.args;
  if (writes) args.insert(args.begin(), {"-d", t.typed(data)});
  testutil::RunOptions opt = t.options(args);
  opt.closed = c.closed;
  const RunResult r = testutil::runProgram(opt);
  EXPECT_EQ(r.status, c.status);
  // Standard output shows the menu when input is closed, nothing when it
  // is closed itself, and the log's line before an option error.
  const std::string expected[] = {t.logLine() + t.menu(), "", t.logLine()};
  EXPECT_EQ(r.out, expected[c.closed]);
  const std::string records =
      c.noLog ? r.err : testutil::readFile(t.home / ".logs/brimfold_last.log");
  const std::vector<std::string> m = testutil::messagesOf(testutil::parseRecords(records));
  if (!c.noLog) {
    EXPECT_EQ(r.err, "");
  }
  EXPECT_TRUE(listDir(t.work).empty());
  if (!writes) {
    EXPECT_TRUE(listDir(data).empty());
    EXPECT_TRUE(startingWith(m, {"Menu Answer"}).empty());
    if (c.closed == 2) {
      EXPECT_EQ(m, (std::vector<std::string>{"LogPath: " + t.logPath(), "End: func initLogger"}));
    }
    return;
  }
  EXPECT_EQ(listDir(data), (std::vector<std::string>{"sample_1", "sample_2", "sample_3"}));
  for (const std::string& name : listDir(data)) {
    const std::string bytes = testutil::readFile(data / name);
    EXPECT_EQ(bytes.size(), 20000000u) << name;
    EXPECT_TRUE(testutil::looksRandom(bytes)) << name;
  }
  // The records, all of them whole, and nothing else.
  EXPECT_EQ(records.find("Note:"), std::string::npos);
  const std::string d = t.shown(data);
  EXPECT_EQ(
      startingWith(m, {"FilePath: "}),
      (std::vector<std::string>{"FilePath: " + d + "/sample_1", "FilePath: " + d + "/sample_2",
                                "FilePath: " + d + "/sample_3"}));
}

[[maybe_unused]] const bool kClosedStreamsRegistered =
    testutil::registerRows("ClosedStream", kClosedStreams, checkClosedStream, __FILE__, __LINE__);

// Answers from a file, with the CRLF line ends a Windows editor writes, as
// they are saved: UTF-8, with a byte-order mark (older Notepad, PowerShell
// 5), or UTF-16 after its mark (PowerShell 5's ">" and Out-File, Notepad's
// "Unicode"). Each answer takes effect; the folder, typed in quotes with a
// "\\" and a character beyond 16 bits, arrives as its UTF-8 bytes.
TEST_P(EveryPlatform, AnswersFromAFile) {
  struct Case {
    const char* what;
    const char* mark;
    enum { kUtf8, kUtf16Le, kUtf16Be } encoding;
  };
  const Case kCases[] = {
      {"UTF-8", "", Case::kUtf8},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF", Case::kUtf8},
      {"UTF-16LE", "\xFF\xFE", Case::kUtf16Le},
      {"UTF-16BE", "\xFE\xFF", Case::kUtf16Be},
  };
  // The same answers, written out in each form.
  const std::u16string answers =
      u"3\r\n2\r\n2\r\nKB\r\n1\r\n1\r\n\"日本語\\\U0001F600\"\r\n0\r\nq\r\n";
  const std::string utf8 = "3\r\n2\r\n2\r\nKB\r\n1\r\n1\r\n\"日本語\\\U0001F600\"\r\n0\r\nq\r\n";
  const fs::path data = work / testutil::utf8Path("日本語/\U0001F600");
  const std::string d = "日本語/\U0001F600";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(work / testutil::utf8Path("日本語"));
    fs::create_directories(data);
    std::string input = c.mark;
    if (c.encoding == Case::kUtf8) {
      input += utf8;
    } else {
      for (const char16_t u : answers) {
        const char high = static_cast<char>(u >> 8);
        const char low = static_cast<char>(u & 0xFF);
        input += c.encoding == Case::kUtf16Be ? high : low;
        input += c.encoding == Case::kUtf16Be ? low : high;
      }
    }
    const RunResult r = run({}, input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, logLine() + menu() + "作成個数を入力してください:" + menu("10,485,760", "2") +
                         "容量単位を入力してください [B/KB/MB/GB/TB]:サイズを入力してください:" +
                         "1 x 1024^1 = 1,024" + menu("1,024", "2") +
                         "作成先ディレクトリのパスを入力してください:" +
                         testutil::menuText(d, "1,024", "2") + kNote +
                         "\rsample_1: 0 / 1,024 *\rsample_1: 1,024 / 1,024 *"
                         "\rsample_1: 1,024 / 1,024 /\rsample_1: 1,024 / 1,024  \n"
                         "\rsample_2: 0 / 1,024 *\rsample_2: 1,024 / 1,024 *"
                         "\rsample_2: 1,024 / 1,024 /\rsample_2: 1,024 / 1,024  \n" +
                         testutil::menuText(d, "1,024", "2"));
    const std::vector<testutil::Record> recs = records();
    EXPECT_EQ(startingWith(testutil::messagesOf(recs), {"Menu Answer = ", "FilePath: "}),
              (std::vector<std::string>{"Menu Answer = 3", "Menu Answer = 2", "Menu Answer = 1",
                                        "Menu Answer = 0", "FilePath: " + d + "/sample_1",
                                        "FilePath: " + d + "/sample_2", "Menu Answer = q"}));
    EXPECT_TRUE(testutil::hasMessage(testutil::sourcedMessages(recs), "menu.cpp: Menu Answer = q"));
    EXPECT_EQ(listDir(data), (std::vector<std::string>{"sample_1", "sample_2"}));
    EXPECT_EQ(fs::file_size(data / "sample_2"), 1024u);
    EXPECT_EQ(listDir(work), std::vector<std::string>{"日本語"});
  }
}

// A hard link in place of the log (made on the host: Wine keeps the link
// count of the file it opens) names the user's document too: the document
// is left alone and the records go to standard error, after why.
TEST_P(EveryPlatform, LogIsAHardLink) {
  fs::create_directories(home / ".logs");
  testutil::writeFile(home / "doc.txt", "the user's document\r\n");
  fs::create_hard_link(home / "doc.txt", home / ".logs/brimfold_last.log");
  const RunResult r = run({"-n", "1", "-s", "10"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(testutil::readFile(home / "doc.txt"), "the user's document\r\n");
  EXPECT_EQ(r.out, kNote +
                       "\rsample_1: 0 / 10 *\rsample_1: 10 / 10 *\rsample_1: 10 / 10 /"
                       "\rsample_1: 10 / 10  \n");
  const std::vector<std::string> m = testutil::messagesOf(testutil::parseRecords(r.err));
  EXPECT_EQ(startingWith(m, {"Errer: "}),
            (std::vector<std::string>{
                "Errer: open " + logPath() + ": too many links",
                "Errer: ログファイル" + logPath() + "の作成に失敗しました。ログを画面出力します。",
            }));
  EXPECT_EQ(startingWith(m, {"FilePath: "}),
            std::vector<std::string>{"FilePath: " + shown(work) + "/sample_1"});
  EXPECT_EQ(fs::file_size(work / "sample_1"), 10u);
}

}  // namespace
