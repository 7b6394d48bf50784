// The menu in a real terminal: tmux runs the program, send-keys types the
// answers and capture-pane reads the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "test_util.h"

namespace {

std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string runCommand(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) output.append(buf, n);
    pclose(pipe);
  }
  return output;
}

class Terminal : public ::testing::Test {
 protected:
  testutil::TempDir tmp;
  std::string tmux;

  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    tmux = "tmux -u -f /dev/null -S " + shellQuote((tmp.path / "tmux.sock").string());
  }
  void TearDown() override {
    if (!tmux.empty()) runCommand(tmux + " kill-server 2>/dev/null");
  }

  std::string screen() { return runCommand(tmux + " capture-pane -p -t menu"); }

  void type(const std::string& keys) {
    runCommand(tmux + " send-keys -t menu -l " + shellQuote(keys));
    runCommand(tmux + " send-keys -t menu Enter");
  }

  // Waits until the screen shows text; the program runs at its own pace.
  bool waitFor(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
};

TEST_F(Terminal, MenuSizeGenerationAndQuit) {
  const auto work = tmp.path / "work";
  const auto home = tmp.path / "home";
  testutil::fs::create_directories(work);
  testutil::fs::create_directories(home);
  const std::string program = "cd " + shellQuote(work.string()) +
                              " && HOME=" + shellQuote(home.string()) + " " + BRIMFOLD_BIN +
                              "; echo \"exit status $?\"; sleep 600";
  runCommand("LANG=C.UTF-8 " + tmux + " new-session -d -s menu -x 120 -y 50 " + shellQuote(program));

  ASSERT_TRUE(waitFor("番号を入力してください:")) << screen();
  const std::string first = screen();
  EXPECT_NE(first.find("2) 作成サイズ: 10,485,760"), std::string::npos) << first;
  EXPECT_NE(first.find("q) Quit"), std::string::npos) << first;

  type("2");
  ASSERT_TRUE(waitFor("[B/KB/MB/GB/TB]:")) << screen();
  type("MB");
  ASSERT_TRUE(waitFor("サイズを入力してください:")) << screen();
  type("3");
  ASSERT_TRUE(waitFor("3 x 1024^2 = 3,145,728")) << screen();
  ASSERT_TRUE(waitFor("2) 作成サイズ: 3,145,728")) << screen();

  type("3");
  ASSERT_TRUE(waitFor("作成個数を入力してください:")) << screen();
  type("2");
  ASSERT_TRUE(waitFor("3) 作成個数  : 2")) << screen();

  type("0");
  // Each file leaves one finished progress line on the screen.
  ASSERT_TRUE(waitFor("sample_2: 3,145,728 / 3,145,728")) << screen();
  EXPECT_NE(screen().find("sample_1: 3,145,728 / 3,145,728"), std::string::npos) << screen();
  EXPECT_EQ(testutil::fs::file_size(work / "sample_1"), 3145728u);
  EXPECT_EQ(testutil::fs::file_size(work / "sample_2"), 3145728u);

  type("q");
  EXPECT_TRUE(waitFor("exit status 1")) << screen();
}

}  // namespace
