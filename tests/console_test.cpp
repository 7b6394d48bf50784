// The console's flush policy and its failure reports, over the in-memory
// platform: which prints reach the system, in how many writes, and when.
#include "console.h"

#include <gtest/gtest.h>

#include <optional>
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
      case Step::kPrint: console.printBuffered(step.text); break;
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
    fakeplatform::Fake fake;
    fake.terminal = c.terminal;
    Console console;
    run(console, c.steps);
    EXPECT_EQ(fake.calls, c.writes);
  }
}

// Every failure the console keeps, taken as whoever records them takes
// them.
std::vector<std::string> takeAll(Console& console) {
  std::vector<std::string> taken;
  while (std::optional<std::string> failure = console.takeFailure()) taken.push_back(*failure);
  return taken;
}

// A stream that cannot be written is kept at its first failed write only;
// the writes go on being tried, the other stream has its own failure, and
// each failure is given out once, in the order they came.
TEST(Console, EachStreamThatFailsIsKeptOnce) {
  fakeplatform::Fake fake;
  Console console;
  fake.failStderr = true;
  console.printStderr("a\n");
  fake.failStderr = false;
  fake.failStdout = true;
  console.printUnbuffered("b\n");
  console.printUnbuffered("c\n");
  fake.failStdout = false;
  console.printUnbuffered("d\n");
  EXPECT_EQ(takeAll(console),
            (std::vector<std::string>{"write standard error: no space left on device",
                                      "write standard output: no space left on device"}));
  EXPECT_EQ(takeAll(console), std::vector<std::string>{});
  fake.failStderr = true;
  console.printStderr("e\n");
  fake.failStdout = true;
  console.printUnbuffered("f\n");
  EXPECT_EQ(takeAll(console), std::vector<std::string>{});
  EXPECT_EQ(fake.calls, std::vector<std::string>{"out:d\n"});
}

// With the records on standard error (the in-memory platform has no log
// file), a lost standard output is told there; a lost standard error cannot
// be, and its report, itself a record on standard error, must not come back
// for ever.
TEST(Console, FailuresReachTheRecordsOnStandardError) {
  fakeplatform::Fake fake;
  Console console;
  RunLog log(console);
  ASSERT_TRUE(log.toStandardError());
  fakeplatform::State& s = fake;
  s.failStdout = true;
  console.printBuffered("progress");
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

// The console never calls the log: a stream lost between two records is
// recorded when the log next looks, just before the next record, or at the
// end of the run when no record follows; and once only.
TEST(Console, ALostStreamIsRecordedWhereTheLogLooks) {
  fakeplatform::Fake fake;
  Console console;
  RunLog log(console);
  fakeplatform::State& s = fake;
  const std::string lost = "Errer: write standard output: no space left on device\n";
  log.write("one");
  s.failStdout = true;
  console.printUnbuffered("prompt");
  EXPECT_EQ(s.err.find(lost), std::string::npos) << s.err;
  log.write("two");
  console.printUnbuffered("more");
  log.write("three");
  const std::size_t one = s.err.find(": one\n");
  const std::size_t failure = s.err.find(lost);
  const std::size_t two = s.err.find(": two\n");
  ASSERT_NE(one, std::string::npos) << s.err;
  ASSERT_NE(failure, std::string::npos) << s.err;
  ASSERT_NE(two, std::string::npos) << s.err;
  EXPECT_LT(one, failure);
  EXPECT_LT(failure, two);
  EXPECT_EQ(s.err.find(lost, failure + 1), std::string::npos) << s.err;

  s.err.clear();
  s.failStderr = true;
  console.printStderr("help");
  s.failStderr = false;
  log.recordConsoleFailures();
  EXPECT_NE(s.err.find("Errer: write standard error: no space left on device\n"), std::string::npos)
      << s.err;
  s.err.clear();
  log.recordConsoleFailures();
  EXPECT_EQ(s.err, "");
}

}  // namespace
