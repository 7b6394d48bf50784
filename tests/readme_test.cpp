// Runs the sample sessions of README.md for real and compares them with what
// the program prints and logs, so that the README cannot drift from the
// program. Only the times and line numbers of log records and the paths
// (/home/me, /tmp) are matched loosely.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "program_output.h"
#include "test_util.h"

namespace {

namespace fs = testutil::fs;
using testutil::readFile;
using testutil::RunResult;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string readme() { return readFile(fs::path(BRIMFOLD_SOURCE_DIR) / "README.md"); }

// The lines of the first fenced block after the line that is the heading.
std::vector<std::string> blockAfter(const std::string& heading) {
  const std::vector<std::string> lines = linesOf(readme());
  std::vector<std::string> block;
  bool underHeading = false, inBlock = false;
  for (const std::string& line : lines) {
    if (!underHeading) {
      underHeading = line == heading;
    } else if (line.rfind("```", 0) == 0) {
      if (inBlock) return block;
      inBlock = true;
    } else if (inBlock) {
      block.push_back(line);
    }
  }
  ADD_FAILURE() << "README.md has no code block under " << heading;
  return {};
}

// A shell command of a sample session ("$ ..." in the README) and the lines
// it printed.
struct Step {
  std::string command;
  std::vector<std::string> output;
};

std::vector<Step> stepsOf(const std::vector<std::string>& block) {
  std::vector<Step> steps;
  for (const std::string& line : block) {
    if (line.rfind("$ ", 0) == 0) {
      steps.push_back({line.substr(2), {}});
    } else if (!steps.empty()) {
      steps.back().output.push_back(line);
    } else {
      ADD_FAILURE() << "output before the first command: " << line;
    }
  }
  return steps;
}

// What a terminal shows of the bytes: "\r" goes back to the start of the
// line and later text covers earlier text; blanks at a line's end are not
// seen.
std::vector<std::string> asShown(const std::string& bytes) {
  std::vector<std::string> shown;
  std::vector<std::string> cells;  // one UTF-8 character each
  std::size_t column = 0;
  auto endLine = [&] {
    std::string line;
    for (const std::string& c : cells) line += c;
    line.erase(line.find_last_not_of(' ') + 1);
    shown.push_back(line);
    cells.clear();
    column = 0;
  };
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char c = bytes[i];
    if (c == '\n') {
      endLine();
      ++i;
      continue;
    }
    if (c == '\r') {
      column = 0;
      ++i;
      continue;
    }
    const std::size_t n = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
    const std::string character = bytes.substr(i, n);
    i += n;
    if (column < cells.size()) {
      cells[column] = character;
    } else {
      cells.push_back(character);
    }
    ++column;
  }
  if (!cells.empty()) endLine();
  return shown;
}

// A terminal echoes each answer typed at a prompt, with its line end; piped
// input is not echoed, so the answers go in after each prompt here.
std::string withAnswersEchoed(const std::string& out, const std::vector<std::string>& answers) {
  static const char* const kPrompts[] = {
      "番号を入力してください:",
      "作成先ディレクトリのパスを入力してください:",
      "容量単位を入力してください [B/KB/MB/GB/TB]:",
      "サイズを入力してください:",
      "作成個数を入力してください:",
      "Debug:",
  };
  std::string echoed;
  std::size_t at = 0, answer = 0;
  for (;;) {
    std::size_t next = std::string::npos, length = 0;
    for (const char* prompt : kPrompts) {
      const std::size_t found = out.find(prompt, at);
      if (found < next) {
        next = found;
        length = std::string(prompt).size();
      }
    }
    if (next == std::string::npos) break;
    echoed += out.substr(at, next + length - at);
    at = next + length;
    if (answer < answers.size()) echoed += answers[answer++] + "\n";
  }
  EXPECT_EQ(answer, answers.size()) << "answers left over: the program asked fewer questions";
  return echoed + out.substr(at);
}

class Readme : public ::testing::Test {
 protected:
  testutil::TempDir tmp;
  // The README's /home/me and /tmp.
  fs::path home = tmp.path / "home";
  fs::path slashTmp = tmp.path / "tmp";

  void SetUp() override {
    fs::create_directories(home / "work");
    fs::create_directories(slashTmp);
  }

  // The README's paths as they are in this test.
  std::string here(std::string text) const {
    text = std::regex_replace(text, std::regex("^/home/me"), home.string());
    return std::regex_replace(text, std::regex("^/tmp"), slashTmp.string());
  }

  // This test's paths as the README writes them.
  std::string asInReadme(std::string text) const {
    for (const auto& [real, shown] :
         {std::pair{home.string(), "/home/me"}, std::pair{slashTmp.string(), "/tmp"}}) {
      for (std::size_t at; (at = text.find(real)) != std::string::npos;) {
        text.replace(at, real.size(), shown);
      }
    }
    return text;
  }

  std::vector<std::string> asInReadme(const std::vector<std::string>& lines) const {
    std::vector<std::string> out;
    for (const std::string& line : lines) out.push_back(asInReadme(line));
    return out;
  }

  // Runs a README command: optionally "mkdir -p DIR && ", then "./run ARGS",
  // which runs the program with ARGS.
  RunResult runCommand(const std::string& command, const std::string& input = "") {
    std::istringstream words(command);
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    if (args.size() >= 4 && args[0] == "mkdir" && args[1] == "-p" && args[3] == "&&") {
      fs::create_directories(here(args[2]));
      args.erase(args.begin(), args.begin() + 4);
    }
    EXPECT_FALSE(args.empty() || args[0] != "./run") << "not a ./run command: " << command;
    testutil::RunOptions opt;
    for (std::size_t i = 1; i < args.size(); ++i) opt.args.push_back(here(args[i]));
    opt.cwd = (home / "work").string();
    opt.env = {"HOME=" + home.string(), "PATH=/usr/bin:/bin", "TZ=Asia/Tokyo"};
    opt.input = input;
    return testutil::runProgram(opt);
  }

  std::string log() const { return readFile(home / ".logs/brimfold_last.log"); }
};

TEST_F(Readme, QuickStartRunsTheBatchSession) {
  const std::vector<std::string> quickStart = blockAfter("## Quick start");
  ASSERT_FALSE(quickStart.empty());
  std::string first = quickStart[0].substr(0, quickStart[0].find('#'));
  first.erase(first.find_last_not_of(' ') + 1);

  const std::vector<Step> steps = stepsOf(blockAfter("### Sample session (batch)"));
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].command, first);
  EXPECT_EQ(steps[1].command, "cat ~/.logs/brimfold_last.log");

  const RunResult r = runCommand(steps[0].command);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(asInReadme(asShown(r.out)), steps[0].output);

  // The records as "file: message"; times and line numbers only have to be
  // well formed.
  static const std::regex kRecord(
      R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\.\d{6} ([a-z_]+\.cpp):[1-9][0-9]*: (.*)$)");
  std::vector<std::string> shownRecords;
  for (const std::string& line : steps[1].output) {
    std::smatch m;
    if (std::regex_match(line, m, kRecord)) {
      shownRecords.push_back(m.str(1) + ": " + m.str(2));
    } else {
      ADD_FAILURE() << "README record not in the log's form: " << line;
    }
  }
  EXPECT_EQ(asInReadme(testutil::sourcedMessages(testutil::parseRecords(log()))), shownRecords);
}

TEST_F(Readme, MenuSession) {
  // The answers come from the README's own scripted line.
  static const std::regex kScripted(R"(`printf '([^']*)' \| \./run`)");
  std::smatch m;
  const std::string text = readme();
  ASSERT_TRUE(std::regex_search(text, m, kScripted)) << "no scripted menu line in README.md";
  std::vector<std::string> answers;
  std::string input = std::regex_replace(m.str(1), std::regex(R"(\\n)"), "\n");
  for (const std::string& line : linesOf(input)) answers.push_back(line);

  const std::vector<Step> steps = stepsOf(blockAfter("### Sample session (menu)"));
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[1].command, "ls");

  const RunResult r = runCommand(steps[0].command, input);
  EXPECT_EQ(r.status, 1);  // quit with "q"
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(asInReadme(asShown(withAnswersEchoed(r.out, answers))), steps[0].output);

  std::string listed;
  for (const std::string& name : testutil::listDir(home / "work")) {
    listed += (listed.empty() ? "" : "  ") + name;
  }
  EXPECT_EQ(std::vector<std::string>{listed}, steps[1].output);
}

}  // namespace
