// The menu in a real terminal: tmux runs the program, send-keys types the
// answers and capture-pane reads the screen.
#include <gtest/gtest.h>

#include "tmux_session.h"

namespace {

class Terminal : public ::testing::Test {
 protected:
  testutil::TempDir tmp;

  void SetUp() override {
    if (!testutil::tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(Terminal, MenuSizeGenerationAndQuit) {
  const auto work = tmp.path / "work";
  const auto home = tmp.path / "home";
  testutil::fs::create_directories(work);
  testutil::fs::create_directories(home);
  const testutil::TmuxSession term("cd " + testutil::shellQuote(work.string()) +
                                   " && HOME=" + testutil::shellQuote(home.string()) + " " +
                                   BRIMFOLD_BIN + "; echo \"exit status $?\"; sleep 600");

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

}  // namespace
