// The program in a real terminal: tmux runs it as tests/runner.h starts it
// (the native build, or the arm64 build under qemu), send-keys types the
// answers and capture-pane reads the screen. The Windows program's console
// is wine_e2e_test.cpp's.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "runner.h"
#include "tmux_session.h"

namespace {

using testutil::Platform;

// The rows that hold text.
std::vector<std::string> rowsWith(const std::vector<std::string>& rows, const std::string& text) {
  std::vector<std::string> found;
  for (const std::string& row : rows) {
    if (row.find(text) != std::string::npos) found.push_back(row);
  }
  return found;
}

// The finished lines of files 1 to count of size bytes (as shown).
std::vector<std::string> finishedRows(int count, const std::string& size) {
  std::vector<std::string> rows;
  for (int i = 1; i <= count; ++i) {
    rows.push_back("sample_" + std::to_string(i) + ": " + size + " / " + size);
  }
  return rows;
}

class Terminal : public testutil::PlatformTest {
 protected:
  void SetUp() override {
    if (!testutil::tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    PlatformTest::SetUp();
  }
};

BRIMFOLD_E2E_INSTANTIATE(Terminal, testutil::kLinuxPrograms);

// The files of these tests go to /dev/null, through sample_1..3 in the
// working folder; a size whose line is wider than 40 columns.
class NarrowTerminal : public Terminal {
 protected:
  void SetUp() override {
    Terminal::SetUp();
    if (IsSkipped()) return;
    testutil::linkSamplesToNull(work, 3);
  }
  // Large enough to be worth watching; under qemu a third as large, which
  // still makes a line of 41 columns. As typed, and as shown.
  const char* size() const { return GetParam() == Platform::kLinux ? "3000000000" : "1000000000"; }
  const char* shownSize() const {
    return GetParam() == Platform::kLinux ? "3,000,000,000" : "1,000,000,000";
  }
};

BRIMFOLD_E2E_INSTANTIATE(NarrowTerminal, testutil::kLinuxPrograms);

// At 40 columns a line of 3 GB files is 41 columns long: each file still
// leaves one row, its finished line, and nothing else. The same run without
// files leaves the rows of the lines every run prints.
TEST_P(NarrowTerminal, LeavesOneRowPerFile) {
  const std::string size = this->size();
  const std::string noFiles =
      testutil::terminalCommand(options({"-d", typed(work), "-s", size, "-n", "0"}));
  const std::string files =
      testutil::terminalCommand(options({"-d", typed(work), "-s", size, "-n", "3"}));
  const testutil::TmuxSession term(
      noFiles + "; echo 'no files, status '$?; " + files + "; echo 'exit status '$?; sleep 600",
      40);
  ASSERT_TRUE(term.waitForRows("exit status 0")) << term.history();
  const std::vector<std::string> rows = term.rows();
  std::size_t between = 0;
  while (between < rows.size() && rows[between] != "no files, status 0") ++between;
  ASSERT_LT(between, rows.size()) << term.history();
  EXPECT_EQ(rows.size(), 2 * (between + 1) + 3) << term.history();
  EXPECT_EQ(rowsWith(rows, "sample_"), finishedRows(3, shownSize())) << term.history();
  EXPECT_EQ(rows.back(), "exit status 0");
}

TEST_P(Terminal, MenuSizeGenerationAndQuit) {
  const testutil::TmuxSession term(testutil::terminalCommand(options({})) +
                                   "; echo \"exit status $?\"; sleep 600");

  ASSERT_TRUE(term.waitFor("番号を入力してください:")) << term.screen();
  const std::string first = term.screen();
  EXPECT_NE(first.find("2) 作成サイズ: 10,485,760"), std::string::npos) << first;
  EXPECT_NE(first.find("q) Quit"), std::string::npos) << first;

  ASSERT_TRUE(term.play({
      {"2", "[B/KB/MB/GB/TB]:"},
      {"MB", "サイズを入力してください:"},
      {"3", "3 x 1024^2 = 3,145,728"},
      {"", "2) 作成サイズ: 3,145,728"},
      {"3", "作成個数を入力してください:"},
      {"2", "3) 作成個数  : 2"},
      {"0", "sample_2: 3,145,728 / 3,145,728"},
  }));
  // Each file leaves one finished progress line on the screen.
  EXPECT_NE(term.screen().find("sample_1: 3,145,728 / 3,145,728"), std::string::npos)
      << term.screen();
  EXPECT_EQ(testutil::fs::file_size(work / "sample_1"), 3145728u);
  EXPECT_EQ(testutil::fs::file_size(work / "sample_2"), 3145728u);

  EXPECT_TRUE(term.play({{"q", "exit status 1"}}));
}

// The terminal narrowed to 40 columns while the menu waits for an answer:
// the answer is still read, and the next run keeps its lines within the new
// width.
TEST_P(NarrowTerminal, MenuGoesOnAfterAResize) {
  const testutil::TmuxSession term(
      testutil::terminalCommand(options({})) + "; echo \"exit status $?\"; sleep 600", 120);
  const std::string prompt = "番号を入力してください:";
  ASSERT_TRUE(term.waitForRows(prompt)) << term.history();
  const std::string size = "1,073,741,824";
  const std::vector<testutil::Step> steps = {
      {"2", "[B/KB/MB/GB/TB]:"},
      {"GB", "サイズを入力してください:"},
      {"1", "1 x 1024^3 = " + size},
      {"", "2) 作成サイズ: " + size},
      {"3", "作成個数を入力してください:"},
      {"3", "3) 作成個数  : 3"},
  };
  ASSERT_TRUE(term.play(steps));
  // The menu asks again once the run is over.
  const std::size_t asked = rowsWith(term.rows(), prompt).size();
  term.type("0");
  ASSERT_TRUE(term.waitForRows(prompt, asked + 1)) << term.history();
  term.resize(40);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  term.type("0");
  ASSERT_TRUE(term.waitForRows("sample_3: " + size, 2)) << term.history();
  term.type("q");
  ASSERT_TRUE(term.waitForRows("exit status 1")) << term.history();
  const std::vector<std::string> each = finishedRows(3, size);
  std::vector<std::string> both = each;
  both.insert(both.end(), each.begin(), each.end());
  EXPECT_EQ(rowsWith(term.rows(), "sample_"), both) << term.history();
}

// A resize while the run waits for another run's lock neither ends nor
// breaks the wait; the run then keeps its lines within the new width.
TEST_P(NarrowTerminal, LockWaitGoesOnAfterAResize) {
  const int held = open(work.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  const std::string size = this->size();
  const testutil::TmuxSession term(
      testutil::terminalCommand(options({"-d", typed(work), "-s", size, "-n", "3"})) +
          "; echo \"exit status $?\"; sleep 600",
      120);
  const bool waiting = term.waitForRows("終わるまで待ちます");
  if (waiting) {
    term.resize(40);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(term.history().find("exit status"), std::string::npos) << term.history();
  }
  close(held);
  ASSERT_TRUE(waiting) << term.history();
  ASSERT_TRUE(term.waitForRows("exit status 0")) << term.history();
  EXPECT_EQ(rowsWith(term.rows(), "sample_"), finishedRows(3, shownSize())) << term.history();
}

// A resize while a write waits for a full pipe (a FIFO in a sample file's
// place, read only later) neither ends nor breaks the write.
TEST_P(Terminal, FullPipeGoesOnAfterAResize) {
  constexpr std::size_t kSize = 3 << 20;
  ASSERT_EQ(mkfifo((work / "sample_1").c_str(), 0600), 0);
  // Open for reading first, so that the run's open (which never waits)
  // finds a reader.
  const int fifo = open((work / "sample_1").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fifo, 0);
  const testutil::TmuxSession term(
      testutil::terminalCommand(
          options({"-d", typed(work), "-s", std::to_string(kSize), "-n", "1"})) +
          "; echo \"exit status $?\"; sleep 600",
      120);
  const bool writing = term.waitForRows("sample_1: 3,145,728 / 3,145,728 /");
  if (writing) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    term.resize(40);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(term.history().find("exit status"), std::string::npos) << term.history();
  }
  fcntl(fifo, F_SETFL, 0);
  std::size_t got = 0;
  char buf[65536];
  for (ssize_t n; (n = read(fifo, buf, sizeof buf)) != 0;) {
    if (n > 0) got += static_cast<std::size_t>(n);
    if (n < 0 && errno != EINTR) break;
  }
  close(fifo);
  ASSERT_TRUE(writing) << term.history();
  EXPECT_EQ(got, kSize);
  EXPECT_TRUE(term.waitForRows("exit status 0")) << term.history();
}

}  // namespace
