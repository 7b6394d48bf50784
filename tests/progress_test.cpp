// The generator's console texts, as the progress printer says them for
// what the generator tells it, over the in-memory platform.
#include "progress.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console.h"
#include "fake_platform.h"
#include "file_generator.h"
#include "program_output.h"

namespace {

TEST(ProgressPrinter, SaysWhatHappens) {
  const std::string name = "sample_1";
  constexpr std::int64_t small = 100;
  constexpr std::int64_t large = 20000000;
  struct Case {
    const char* name;
    std::int64_t size;
    std::function<void(ProgressPrinter&)> events;
    std::string out;
  };
  const Case kCases[] = {
      {"a file of one block", small,
       [&](ProgressPrinter& p) {
         p.fileStarts(name);
         p.blockFilling(100, true, 100);
         p.blockWriting(100);
         p.blockDone();
       },
       "\rsample_1: 0 / 100 *\rsample_1: 100 / 100 *\rsample_1: 100 / 100 /"
       "\rsample_1: 100 / 100  \n"},
      {"a file of a whole block and a partial one", large,
       [&](ProgressPrinter& p) {
         p.fileStarts(name);
         p.blockFilling(10485760, false, 10485760);
         p.blockWriting(10485760);
         p.blockDone();
         p.blockFilling(20000000, true, 9514240);
         p.blockWriting(9514240);
         p.blockDone();
       },
       "\rsample_1: 0 / 20,000,000 *"
       "\rsample_1: 10,485,760 / 20,000,000 *\rsample_1: 10,485,760 / 20,000,000 /"
       "\rsample_1: 10,485,760 / 20,000,000  "
       "\rsample_1: 20,000,000 / 20,000,000 *\rsample_1: 20,000,000 / 20,000,000 /"
       "\rsample_1: 20,000,000 / 20,000,000  \n"},
      {"the Note line", small, [](ProgressPrinter& p) { p.runStarts(); }, testutil::kNote},
      {"a size refused", -1, [](ProgressPrinter& p) { p.sizeRefused(); },
       "ファイルサイズには0以上の値を指定してください\n"},
      {"a failed write ends the line first, and a stop adds nothing after it", small,
       [&](ProgressPrinter& p) {
         p.fileStarts(name);
         p.blockFilling(100, true, 100);
         p.blockWriting(100);
         p.writeFailed("d/sample_1");
         p.stopping();
       },
       "\rsample_1: 0 / 100 *\rsample_1: 100 / 100 *\rsample_1: 100 / 100 /"
       "\n'd/sample_1' への書き込みに失敗しました\n"},
      {"a stop in the middle of a file ends its line", large,
       [&](ProgressPrinter& p) {
         p.fileStarts(name);
         p.blockFilling(10485760, false, 10485760);
         p.stopping();
       },
       "\rsample_1: 0 / 20,000,000 *\rsample_1: 10,485,760 / 20,000,000 *\n"},
      {"a stop after a whole file adds nothing", small,
       [&](ProgressPrinter& p) {
         p.fileStarts(name);
         p.blockFilling(100, true, 100);
         p.blockWriting(100);
         p.blockDone();
         p.stopping();
       },
       "\rsample_1: 0 / 100 *\rsample_1: 100 / 100 *\rsample_1: 100 / 100 /"
       "\rsample_1: 100 / 100  \n"},
      {"files that could not be created or closed, and a wait", small,
       [](ProgressPrinter& p) {
         p.createFailed("d/sample_1");
         p.closeFailed("d/sample_2");
         p.waiting("d");
       },
       "'d/sample_1' の作成に失敗しました\n'd/sample_2' への書き込みに失敗しました\n"
       "'d' には別の brimfold が書き込み中です。終わるまで待ちます\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fakeplatform::Fake fake;
    Console console;
    ProgressPrinter printer(console, c.size);
    c.events(printer);
    console.flush();
    EXPECT_EQ(fake.out, c.out);
  }
}

// The events of the generator for a file whose blocks end at the counts
// given, the last one at the file's size.
void writeFile(ProgressPrinter& printer, const std::vector<std::int64_t>& ends) {
  printer.fileStarts("sample_1");
  std::int64_t before = 0;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    printer.blockFilling(ends[i], i + 1 == ends.size(), ends[i] - before);
    printer.blockWriting(ends[i] - before);
    printer.blockDone();
    before = ends[i];
  }
}

// On a terminal narrower than the line, each rewrite keeps within the
// width but its last column, with the mark at its end; the finished line
// is shown whole, its blanks only as far as the row has room. Wherever the
// line fits, and wherever no terminal watches, the bytes are as they always
// were. The printer shows the counts it is told, so a file of 3 GB is told
// its first whole block, its last whole one and its partial one: the last
// two are as wide as the size.
TEST(ProgressPrinter, KeepsItsLineWithinTheTerminal) {
  const std::vector<std::int64_t> kThreeGb = {10485760, 2998927360, 3000000000};
  const std::string kThreeGbUncut =
      "\rsample_1: 0 / 3,000,000,000 *"
      "\rsample_1: 10,485,760 / 3,000,000,000 *\rsample_1: 10,485,760 / 3,000,000,000 /"
      "\rsample_1: 10,485,760 / 3,000,000,000  "
      "\rsample_1: 2,998,927,360 / 3,000,000,000 *\rsample_1: 2,998,927,360 / 3,000,000,000 /"
      "\rsample_1: 2,998,927,360 / 3,000,000,000  "
      "\rsample_1: 3,000,000,000 / 3,000,000,000 *\rsample_1: 3,000,000,000 / 3,000,000,000 /"
      "\rsample_1: 3,000,000,000 / 3,000,000,000  \n";
  struct Case {
    const char* name;
    bool terminal;
    int columns;  // what the terminal says; 0 when it says nothing
    std::vector<std::int64_t> ends;
    std::string out;
  };
  const Case kCases[] = {
      {"no terminal, however narrow", false, 20, kThreeGb, kThreeGbUncut},
      {"a terminal of unknown width", true, 0, kThreeGb, kThreeGbUncut},
      {"a wide terminal", true, 80, kThreeGb, kThreeGbUncut},
      {"the widest rewrite one column short of the width", true, 42, kThreeGb, kThreeGbUncut},
      {"the widest rewrite as wide as the terminal", true, 41, kThreeGb,
       "\rsample_1: 0 / 3,000,000,000 *"
       "\rsample_1: 10,485,760 / 3,000,000,000 *\rsample_1: 10,485,760 / 3,000,000,000 /"
       "\rsample_1: 10,485,760 / 3,000,000,000  "
       "\rsample_1: 2,998,92...0 / 3,000,000,000 *\rsample_1: 2,998,92...0 / 3,000,000,000 /"
       "\rsample_1: 2,998,92...0 / 3,000,000,000  "
       "\rsample_1: 3,000,00...0 / 3,000,000,000 *\rsample_1: 3,000,00...0 / 3,000,000,000 /"
       "\rsample_1: 3,000,000,000 / 3,000,000,000 \n"},
      {"3 GB at 40 columns: the finished text fills all but the last", true, 40, kThreeGb,
       "\rsample_1: 0 / 3,000,000,000 *"
       "\rsample_1: 10,485,760 / 3,000,000,000 *\rsample_1: 10,485,760 / 3,000,000,000 /"
       "\rsample_1: 10,485,760 / 3,000,000,000  "
       "\rsample_1: 2,998,9...0 / 3,000,000,000 *\rsample_1: 2,998,9...0 / 3,000,000,000 /"
       "\rsample_1: 2,998,9...0 / 3,000,000,000  "
       "\rsample_1: 3,000,0...0 / 3,000,000,000 *\rsample_1: 3,000,0...0 / 3,000,000,000 /"
       "\rsample_1: 3,000,000,000 / 3,000,000,000\n"},
      {"1 GB at 40 columns: its last whole block still fits",
       true,
       40,
       {10485760, 996147200, 1000000000},
       "\rsample_1: 0 / 1,000,000,000 *"
       "\rsample_1: 10,485,760 / 1,000,000,000 *\rsample_1: 10,485,760 / 1,000,000,000 /"
       "\rsample_1: 10,485,760 / 1,000,000,000  "
       "\rsample_1: 996,147,200 / 1,000,000,000 *\rsample_1: 996,147,200 / 1,000,000,000 /"
       "\rsample_1: 996,147,200 / 1,000,000,000  "
       "\rsample_1: 1,000,0...0 / 1,000,000,000 *\rsample_1: 1,000,0...0 / 1,000,000,000 /"
       "\rsample_1: 1,000,000,000 / 1,000,000,000\n"},
      {"a finished text wider than the terminal wraps whole",
       true,
       20,
       {10485760, 20971520, 25000000},
       "\rsample_...000,000 *"
       "\rsample_...000,000 *\rsample_...000,000 /\rsample_...000,000  "
       "\rsample_...000,000 *\rsample_...000,000 /\rsample_...000,000  "
       "\rsample_...000,000 *\rsample_...000,000 /\rsample_1: 25,000,000 / 25,000,000\n"},
      {"room for the mark alone", true, 2, {100}, "\r*\r*\r/\rsample_1: 100 / 100\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fakeplatform::Fake fake;
    fake.terminal = c.terminal;
    fake.columns = c.columns;
    Console console;
    ProgressPrinter printer(console, c.ends.back());
    writeFile(printer, c.ends);
    console.flush();
    EXPECT_EQ(fake.out, c.out);
  }
}

// A resize shows from the next rewrite on; the finished line then wipes
// out only what the narrower rewrite showed.
TEST(ProgressPrinter, FollowsATerminalResize) {
  fakeplatform::Fake fake;
  fake.terminal = true;
  fake.columns = 80;
  Console console;
  ProgressPrinter printer(console, 20000000);
  printer.fileStarts("sample_1");
  printer.blockFilling(10485760, false, 10485760);
  fake.columns = 30;
  printer.blockWriting(10485760);
  fake.columns = 35;
  printer.blockDone();
  printer.blockFilling(20000000, true, 9514240);
  printer.blockWriting(9514240);
  printer.blockDone();
  EXPECT_EQ(fake.out,
            "\rsample_1: 0 / 20,000,000 *\rsample_1: 10,485,760 / 20,000,000 *"
            "\rsample_1: 10.../ 20,000,000 /\rsample_1: 10,48...0 / 20,000,000  "
            "\rsample_1: 20,00...0 / 20,000,000 *\rsample_1: 20,00...0 / 20,000,000 /"
            "\rsample_1: 20,000,000 / 20,000,000 \n");
}

// Where standard output is no terminal, the console gathers; a block large
// enough to take a while has its mark written out before the work, the
// rest waits for a line end.
TEST(ProgressPrinter, ShowsSlowBlocksBeforeTheWork) {
  constexpr std::int64_t kSlow = 1 << 20;
  struct Case {
    const char* name;
    std::int64_t bytes;
    std::vector<std::string> writes;  // what reached the system, a write each
  };
  const Case kCases[] = {
      {"a slow block",
       kSlow,
       {"out:\rf: 0 / 2,097,152 *\rf: 1,048,576 / 2,097,152 *",
        "out:\rf: 1,048,576 / 2,097,152 /"}},
      {"a block just below", kSlow - 1, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fakeplatform::Fake fake;
    Console console;
    ProgressPrinter printer(console, 2 * kSlow);
    printer.fileStarts("f");
    printer.blockFilling(kSlow, false, c.bytes);
    printer.blockWriting(c.bytes);
    EXPECT_EQ(fake.calls, c.writes);
  }
}

// The generator's own use of the printer, over a file of one slow block:
// each mark is on the console while the block is filled and written; the
// line's end goes out at the end of the run.
TEST(ProgressPrinter, GeneratorShowsSlowBlocksWhileTheyRun) {
  fakeplatform::Fake fake;
  Console console;
  RunLog log(console);
  ASSERT_EQ(brimfold(console, log, Settings{"d", 1 << 20, 1}).result.kind, platform::Result::kDone);
  const std::string head = "\rsample_1: 1,048,576 / 1,048,576";
  // The records (on standard error here) flush the console too; leave them out.
  std::vector<std::string> calls;
  for (const std::string& call : fake.calls) {
    if (call.rfind("err:", 0) != 0) calls.push_back(call);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "out:" + testutil::kNote,
                       "out:\rsample_1: 0 / 1,048,576 *" + head + " *",
                       "out:" + head + " /",
                       "file:1048576",
                       "out:" + head + "  \n",
                   }));
}

}  // namespace
