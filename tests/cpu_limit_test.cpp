// A CPU-time limit as a shell sets it: the program runs under a real bash
// and dash after "ulimit -t", writing files to /dev/null through symlinks
// (so that no disk fills) for far longer than the limit allows.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner.h"

namespace {

BRIMFOLD_E2E_SUITE(CpuLimit, testutil::kLinuxPrograms);

// A plain "ulimit -t N" sets the soft and the hard limit together; the
// program stops a second before the hard limit, as at any interruption,
// between two blocks, with status 152 and the record of the file it leaves
// and how much of it was written. "ulimit -t 1" leaves it no second: the
// kernel kills it (SIGKILL, 137) without a word. A soft limit alone, or one
// below a hard limit further off, ends it so at once. No core file is left
// beside the files, which SIGXCPU would leave where the system lets it.
TEST_P(CpuLimit, StopsAsAnInterruptionBeforeTheKernelKills) {
  constexpr std::int64_t kSize = 1000000000000;  // a minute of work or more per file
  struct Case {
    const char* shell;
    const char* limit;
    int status;
    bool recorded;  // the run ends with the record of its interruption
  };
  const Case kCases[] = {
      {"/bin/bash", "ulimit -t 2", 152, true},
      {"/bin/sh", "ulimit -t 2", 152, true},
      {"/bin/bash", "ulimit -t 1", 137, false},
      {"/bin/sh", "ulimit -t 1", 137, false},
      {"/bin/bash", "ulimit -S -t 1", 152, true},
      {"/bin/sh", "ulimit -S -t 1", 152, true},
      {"/bin/sh", "ulimit -S -t 1 && ulimit -H -t 60", 152, true},
  };
  testutil::linkSamplesToNull(work, 3);
  const std::string first = shown(work / "sample_1");
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.shell) + " -c '" + c.limit + "'");
    if (access(c.shell, X_OK) != 0) GTEST_SKIP() << c.shell << " is missing";
    testutil::RunOptions opt = options({"-d", typed(work), "-s", std::to_string(kSize), "-n", "3"});
    opt.args.insert(
        opt.args.begin(),
        {"-c", "ulimit -c 0 && " + std::string(c.limit) + " && \"$0\" \"$@\"", opt.program});
    opt.program = c.shell;
    opt.argv0 = c.shell;
    const testutil::RunResult r = testutil::runProgram(opt);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(testutil::listDir(work),
              (std::vector<std::string>{"sample_1", "sample_2", "sample_3"}));
    const std::vector<std::string> logged = messages();
    ASSERT_FALSE(logged.empty());
    const std::string& last = logged.back();
    if (!c.recorded) {
      EXPECT_EQ(last, "FilePath: " + first);
      continue;
    }
    const std::string head = "Errer: interrupted by SIGXCPU: " + first + " holds ";
    const std::string tail = " of " + std::to_string(kSize) + " bytes";
    ASSERT_TRUE(last.size() > head.size() + tail.size() && last.starts_with(head) &&
                last.ends_with(tail))
        << last;
    const std::string held = last.substr(head.size(), last.size() - head.size() - tail.size());
    ASSERT_EQ(held.find_first_not_of("0123456789"), std::string::npos) << last;
    EXPECT_GT(std::stoll(held), 0);
    EXPECT_LT(std::stoll(held), kSize);
    EXPECT_EQ(std::stoll(held) % 10485760, 0);  // whole blocks only
    // The line the stop left open is ended.
    EXPECT_EQ(r.out.back(), '\n');
  }
}

}  // namespace
