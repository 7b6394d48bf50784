// The menu in a real terminal: tmux runs the program as tests/runner.h
// starts it (the native build, or the arm64 build under qemu), send-keys
// types the answers and capture-pane reads the screen. The Windows
// program's console is wine_e2e_test.cpp's.
#include <gtest/gtest.h>

#include "runner.h"
#include "tmux_session.h"

namespace {

using testutil::Platform;

class Terminal : public testutil::ProgramTest, public ::testing::WithParamInterface<Platform> {
 protected:
  void SetUp() override {
    if (!testutil::tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    start(GetParam());
  }
};

INSTANTIATE_TEST_SUITE_P(, Terminal, ::testing::Values(Platform::kNative, Platform::kArm64),
                         testutil::PlatformName());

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

}  // namespace
