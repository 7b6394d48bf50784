// The console's flush policy and its failure reports, over the in-memory
// platform: which prints reach the system, in how many writes, and when.
#include "console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "run_log.h"

namespace {

constexpr std::int64_t kMs = 1'000'000;

// One thing done to the console: print, move the clock on by `nanos`
// nanoseconds, write to standard error or flush.
struct Step {
  enum Kind { kPrint, kWait, kStderr, kFlush } kind;
  std::string text;
  std::int64_t nanos = 0;
};

Step printed(std::string text) { return {Step::kPrint, std::move(text)}; }
Step waitMs(std::int64_t ms) { return {Step::kWait, "", ms * kMs}; }
Step onStderr(std::string text) { return {Step::kStderr, std::move(text)}; }
Step flushed() { return {Step::kFlush, ""}; }

void run(Console& console, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    switch (step.kind) {
      case Step::kPrint: console.print(step.text); break;
      case Step::kWait: fakeplatform::state().monotonic += step.nanos; break;
      case Step::kStderr: console.printStderr(step.text); break;
      case Step::kFlush: console.flush(); break;
    }
  }
}

TEST(Console, FlushPolicy) {
  const std::string almost(65534, 'x');  // with a line end, one byte short of 64 KiB
  struct Case {
    const char* name;
    bool terminal;
    std::vector<Step> steps;
    std::vector<std::string> writes;  // what reached the system, a write each
  };
  const Case kCases[] = {
      {"a terminal gets every print at once",
       true,
       {printed("\ra: 0 *"), printed("\ra: 1 /"), printed("\ra: 1  \n")},
       {"out:\ra: 0 *", "out:\ra: 1 /", "out:\ra: 1  \n"}},
      {"elsewhere prints are gathered until a line end 50 ms after the last write",
       false,
       {printed("a\n"), waitMs(49), printed("b\n"), waitMs(1), printed("c"), printed("d\n"),
        printed("e\n")},
       {"out:a\nb\ncd\n"}},
      {"the clock runs from the last write, not from the first print",
       false,
       {waitMs(50), printed("a\n"), waitMs(49), printed("b\n"), waitMs(1), printed("c\n")},
       {"out:a\n", "out:b\nc\n"}},
      {"64 KiB waiting go out at a line end",
       false,
       {printed(almost), printed("\n"), printed("\n"), printed("y\n")},
       {"out:" + almost + "\n\n"}},
      {"text for standard error comes after what was printed before it",
       false,
       {printed("a\n"), printed("b"), onStderr("record\n"), onStderr("more\n"), printed("c\n")},
       {"out:a\nb", "err:record\n", "err:more\n"}},
      {"a flush writes out the rest, and nothing when nothing waits",
       false,
       {flushed(), printed("a"), flushed(), flushed()},
       {"out:a"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fakeplatform::Fake fake;
    fakeplatform::state().terminal = c.terminal;
    Console console;
    run(console, c.steps);
    EXPECT_EQ(fakeplatform::state().calls, c.writes);
  }
}

// A stream that cannot be written is reported at its first failed write
// only; the writes go on being tried, and the other stream has its own
// report.
TEST(Console, EachStreamThatFailsIsReportedOnce) {
  const fakeplatform::Fake fake;
  std::vector<std::string> reports;
  Console console;
  console.setFailureSink([&reports](std::string_view failure) { reports.emplace_back(failure); });
  fakeplatform::state().failStdout = true;
  console.printNow("a\n");
  console.printNow("b\n");
  fakeplatform::state().failStdout = false;
  console.printNow("c\n");
  fakeplatform::state().failStderr = true;
  console.printStderr("d\n");
  console.printStderr("e\n");
  fakeplatform::state().failStdout = true;
  console.printNow("f\n");
  EXPECT_EQ(reports, (std::vector<std::string>{"write standard output: no space left on device",
                                               "write standard error: no space left on device"}));
  EXPECT_EQ(fakeplatform::state().calls, std::vector<std::string>{"out:c\n"});
}

// With the records on standard error (the in-memory platform has no log
// file), a lost standard output is told there; a lost standard error cannot
// be, and its report, itself a record on standard error, must not come back
// for ever.
TEST(Console, FailuresReachTheRecordsOnStandardError) {
  const fakeplatform::Fake fake;
  Console console;
  RunLog log(console);
  ASSERT_TRUE(log.toStandardError());
  fakeplatform::State& s = fakeplatform::state();
  s.failStdout = true;
  console.print("progress");
  log.write("first");
  EXPECT_NE(s.err.find("Errer: write standard output: no space left on device\n"),
            std::string::npos);
  EXPECT_NE(s.err.find(": first\n"), std::string::npos);
  EXPECT_LT(s.err.find("Errer: write standard output"), s.err.find(": first\n"));

  s.err.clear();
  s.failStderr = true;
  log.write("lost");
  s.failStderr = false;
  log.write("second");
  EXPECT_EQ(s.err.find("Errer: "), std::string::npos);
  EXPECT_NE(s.err.find(": second\n"), std::string::npos);
}

}  // namespace
