// The generator's console texts, as the progress printer says them for
// what the generator tells it, over the in-memory platform.
#include "progress.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console.h"
#include "fake_platform.h"
#include "program_output.h"

namespace {

TEST(ProgressPrinter, SaysWhatHappens) {
  const std::string name = "sample_1";
  const std::string small = "100";
  const std::string large = "20,000,000";
  struct Case {
    const char* name;
    std::function<void(ProgressPrinter&)> events;
    std::string out;
  };
  const Case kCases[] = {
      {"a file of one block",
       [&](ProgressPrinter& p) {
         p.fileStarts(name, small);
         p.blockFilling(100, true, 100);
         p.blockWriting(100);
         p.blockDone();
       },
       testutil::progress("sample_1", "100")},
      {"a file of a whole block and a partial one",
       [&](ProgressPrinter& p) {
         p.fileStarts(name, large);
         p.blockFilling(10485760, false, 10485760);
         p.blockWriting(10485760);
         p.blockDone();
         p.blockFilling(20000000, true, 9514240);
         p.blockWriting(9514240);
         p.blockDone();
       },
       testutil::progress("sample_1", "20,000,000", {"10,485,760", "20,000,000"})},
      {"the Note line", [](ProgressPrinter& p) { p.runStarts(); }, testutil::kNote},
      {"a failed write ends the line first, and a stop adds nothing after it",
       [&](ProgressPrinter& p) {
         p.fileStarts(name, small);
         p.blockFilling(100, true, 100);
         p.blockWriting(100);
         p.writeFailed("d/sample_1");
         p.stopping();
       },
       "\rsample_1: 0 / 100 *\rsample_1: 100 / 100 *\rsample_1: 100 / 100 /"
       "\n'd/sample_1' への書き込みに失敗しました\n"},
      {"a stop in the middle of a file ends its line",
       [&](ProgressPrinter& p) {
         p.fileStarts(name, large);
         p.blockFilling(10485760, false, 10485760);
         p.stopping();
       },
       "\rsample_1: 0 / 20,000,000 *\rsample_1: 10,485,760 / 20,000,000 *\n"},
      {"a stop after a whole file adds nothing",
       [&](ProgressPrinter& p) {
         p.fileStarts(name, small);
         p.blockFilling(100, true, 100);
         p.blockWriting(100);
         p.blockDone();
         p.stopping();
       },
       testutil::progress("sample_1", "100")},
      {"files that could not be created or closed, and a wait",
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
    fakeplatform::reset();
    Console console;
    ProgressPrinter printer(console);
    c.events(printer);
    console.flush();
    EXPECT_EQ(fakeplatform::state().out, c.out);
  }
}

}  // namespace
