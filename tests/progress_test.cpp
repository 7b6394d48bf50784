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
    const fakeplatform::Fake fake;
    Console console;
    ProgressPrinter printer(console, c.size);
    c.events(printer);
    console.flush();
    EXPECT_EQ(fakeplatform::state().out, c.out);
  }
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
    const fakeplatform::Fake fake;
    Console console;
    ProgressPrinter printer(console, 2 * kSlow);
    printer.fileStarts("f");
    printer.blockFilling(kSlow, false, c.bytes);
    printer.blockWriting(c.bytes);
    EXPECT_EQ(fakeplatform::state().calls, c.writes);
  }
}

// The generator's own use of the printer, over a file of one slow block:
// each mark is on the console while the block is filled and written; the
// line's end goes out at the end of the run.
TEST(ProgressPrinter, GeneratorShowsSlowBlocksWhileTheyRun) {
  const fakeplatform::Fake fake;
  Console console;
  RunLog log(console);
  ASSERT_EQ(brimfold(console, log, Settings{"d", 1 << 20, 1}).ending, Outcome::Ending::kAllWritten);
  const std::string head = "\rsample_1: 1,048,576 / 1,048,576";
  // The records (on standard error here) flush the console too; leave them out.
  std::vector<std::string> calls;
  for (const std::string& call : fakeplatform::state().calls) {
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
