// The generator's console texts, as the progress printer says them for
// what the generator tells it, over the in-memory platform.
#include "progress.h"

#include <gtest/gtest.h>

#include <algorithm>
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
       testutil::progress("sample_1", "100")},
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
       testutil::progress("sample_1", "20,000,000", {"10,485,760", "20,000,000"})},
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
       testutil::progress("sample_1", "100")},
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

// The events of the generator for a whole file of size bytes, block by
// block as tests/program_output.h works them out.
void writeWholeFile(ProgressPrinter& printer, const std::string& name, std::int64_t size) {
  printer.fileStarts(name);
  std::int64_t before = 0;
  const std::vector<std::int64_t> ends = testutil::blockEnds(size);
  for (std::size_t i = 0; i < ends.size(); ++i) {
    printer.blockFilling(ends[i], i + 1 == ends.size(), ends[i] - before);
    printer.blockWriting(ends[i] - before);
    printer.blockDone();
    before = ends[i];
  }
}

// The prints of a line: what follows each '\r'.
std::vector<std::string> printsOf(const std::string& out) {
  std::vector<std::string> prints;
  std::size_t at = out.find('\r');
  while (at != std::string::npos) {
    const std::size_t next = out.find('\r', at + 1);
    prints.push_back(out.substr(at + 1, next == std::string::npos ? next : next - at - 1));
    at = next;
  }
  return prints;
}

// On a terminal narrower than the line, each rewrite keeps within the
// width but its last column, with the mark at its end; the finished line
// is shown whole, its blanks only as far as the row has room. Wherever the
// line fits, and wherever no terminal watches, the bytes are as they always
// were.
TEST(ProgressPrinter, KeepsItsLineWithinTheTerminal) {
  struct Case {
    const char* name;
    bool terminal;
    int columns;  // what the terminal says; 0 when it says nothing
    std::int64_t size;
    const char* elided;    // one rewrite cut to the width, worked by hand
    const char* finished;  // the last print, after its '\r'
  };
  const Case kCases[] = {
      {"no terminal, however narrow", false, 20, 3000000000, nullptr, nullptr},
      {"a terminal of unknown width", true, 0, 3000000000, nullptr, nullptr},
      {"a wide terminal", true, 80, 3000000000, nullptr, nullptr},
      {"the widest rewrite one column short of the width", true, 42, 3000000000, nullptr, nullptr},
      {"the widest rewrite as wide as the terminal", true, 41, 3000000000,
       "sample_1: 3,000,00...0 / 3,000,000,000 /", "sample_1: 3,000,000,000 / 3,000,000,000 \n"},
      {"3 GB at 40 columns: the finished text fills all but the last", true, 40, 3000000000,
       "sample_1: 3,000,0...0 / 3,000,000,000 /", "sample_1: 3,000,000,000 / 3,000,000,000\n"},
      {"1 GB at 40 columns", true, 40, 1000000000, "sample_1: 1,000,0...0 / 1,000,000,000 *",
       "sample_1: 1,000,000,000 / 1,000,000,000\n"},
      {"a finished text wider than the terminal wraps whole", true, 20, 25000000,
       "sample_...000,000 *", "sample_1: 25,000,000 / 25,000,000\n"},
      {"room for the mark alone", true, 2, 100, "/", "sample_1: 100 / 100\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fakeplatform::Fake fake;
    fake.terminal = c.terminal;
    fake.columns = c.columns;
    Console console;
    ProgressPrinter printer(console, c.size);
    writeWholeFile(printer, "sample_1", c.size);
    console.flush();
    const std::string& out = fake.out;
    const std::string today = testutil::progress("sample_1", testutil::grouped(c.size));
    if (c.finished == nullptr) {
      EXPECT_EQ(out, today);
      continue;
    }
    const std::vector<std::string> prints = printsOf(out);
    const std::vector<std::string> todays = printsOf(today);
    ASSERT_EQ(prints.size(), todays.size()) << out;
    const std::size_t room = static_cast<std::size_t>(c.columns) - 1;
    for (std::size_t i = 0; i + 1 < prints.size(); ++i) {
      SCOPED_TRACE(todays[i]);
      if (todays[i].size() <= room) {
        EXPECT_EQ(prints[i], todays[i]);
      } else {
        EXPECT_EQ(prints[i].size(), room);
        EXPECT_EQ(prints[i].back(), todays[i].back()) << prints[i];
      }
    }
    EXPECT_NE(std::find(prints.begin(), prints.end(), c.elided), prints.end()) << out;
    EXPECT_EQ(prints.back(), c.finished);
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
