// Runs the sample sessions of README.md and README.ja.md for real and
// compares them with what the program prints and logs, so that neither
// README can drift from the program; and keeps the two READMEs' commands
// and tables in step. Only the times of log records and the paths
// (/home/me, /tmp) are matched loosely; the records' file:line must be the
// program's own.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program_output.h"
#include "runner.h"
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

// A README and the headings of the parts the tests check; the two say the
// same things, each in its own language.
struct ReadmeFile {
  const char* name;
  const char* quickStart;
  const char* batchSession;
  const char* menuSession;
  const char* helpSession;
  const char* progressSession;  // the bytes a file receives
  const char* options;          // the first table under it
  const char* statuses;         // the first table under it
  const char* menuKeys;         // the first table under it
  const char* languages;        // the section that lists the English texts
};
const ReadmeFile kReadmes[] = {
    {"README.md", "## Quick start", "### Sample session (batch)", "### Sample session (menu)",
     "### Help text", "### Progress lines", "## Usage", "### Exit statuses", "## The menu",
     "### Languages"},
    {"README.ja.md", "## クイックスタート", "### 実行例（バッチモード）", "### 実行例（メニュー）",
     "### ヘルプ", "### 進み具合の表示", "## 使い方", "### 終了ステータス", "## メニュー",
     "### 表示の言語"},
};
const ReadmeFile& kEnglish = kReadmes[0];
const ReadmeFile& kJapanese = kReadmes[1];

// Sections of README.md for developers alone, which README.ja.md leaves out.
const char* const kDevelopmentSections[] = {"## Speed"};

std::string readme(const ReadmeFile& file) {
  return readFile(fs::path(BRIMFOLD_SOURCE_DIR) / file.name);
}

// The lines from the heading to the next heading of its level or above,
// headings inside code blocks not counted.
std::vector<std::string> sectionOf(const ReadmeFile& file, const std::string& heading) {
  const std::size_t level = heading.find(' ');
  std::vector<std::string> section;
  bool inside = false, inBlock = false;
  for (const std::string& line : linesOf(readme(file))) {
    if (line.rfind("```", 0) == 0) inBlock = !inBlock;
    if (!inBlock && line.rfind('#', 0) == 0) {
      const std::size_t lineLevel = line.find(' ');
      if (line == heading) {
        inside = true;
        continue;
      }
      if (inside && lineLevel <= level) break;
    }
    if (inside) section.push_back(line);
  }
  EXPECT_TRUE(inside) << file.name << " has no heading " << heading;
  return section;
}

// A fenced code block: its info string ("sh", "bat" or none) and lines.
struct CodeBlock {
  std::string info;
  std::vector<std::string> lines;
};

std::vector<CodeBlock> blocksOf(const std::vector<std::string>& lines) {
  std::vector<CodeBlock> blocks;
  bool inBlock = false;
  for (const std::string& line : lines) {
    if (line.rfind("```", 0) == 0) {
      if (!inBlock) blocks.push_back({line.substr(3), {}});
      inBlock = !inBlock;
    } else if (inBlock) {
      blocks.back().lines.push_back(line);
    }
  }
  return blocks;
}

// The lines of the first fenced block under the heading.
std::vector<std::string> blockAfter(const ReadmeFile& file, const std::string& heading) {
  const std::vector<CodeBlock> blocks = blocksOf(sectionOf(file, heading));
  if (blocks.empty()) {
    ADD_FAILURE() << file.name << " has no code block under " << heading;
    return {};
  }
  return blocks[0].lines;
}

// The texts in `code spans` outside code blocks; a line end in one is a
// blank, as Markdown shows it.
std::vector<std::string> codeSpans(const std::vector<std::string>& lines) {
  std::string prose;
  bool inBlock = false;
  for (const std::string& line : lines) {
    if (line.rfind("```", 0) == 0) {
      inBlock = !inBlock;
    } else if (!inBlock) {
      prose += line + "\n";
    }
  }
  static const std::regex kSpan("`([^`]+)`");
  std::vector<std::string> spans;
  for (std::sregex_iterator it(prose.begin(), prose.end(), kSpan), end; it != end; ++it) {
    std::string span = it->str(1);
    std::replace(span.begin(), span.end(), '\n', ' ');
    spans.push_back(span);
  }
  return spans;
}

// A row of a table by its first cell: the code spans in the other cells,
// and the digits each of them starts with.
struct TableRow {
  std::string key;
  std::set<std::string> spans;
  std::vector<std::string> leadingNumbers;
};

// The rows of the first table under the heading, without its header. Cells
// are split at the bars outside code spans.
std::vector<TableRow> tableAfter(const ReadmeFile& file, const std::string& heading) {
  std::vector<TableRow> rows;
  int seen = 0;
  for (const std::string& line : sectionOf(file, heading)) {
    if (line.rfind('|', 0) != 0) {
      if (seen > 0) break;
      continue;
    }
    if (++seen <= 2) continue;  // the header and the line under it
    std::vector<std::string> cells;
    bool inSpan = false;
    std::string cell;
    for (const char c : line.substr(1)) {
      if (c == '`') inSpan = !inSpan;
      if (c == '|' && !inSpan) {
        cell.erase(0, cell.find_first_not_of(' '));
        cell.erase(cell.find_last_not_of(' ') + 1);
        cells.push_back(cell);
        cell.clear();
      } else {
        cell += c;
      }
    }
    TableRow row;
    row.key = cells.empty() ? "" : cells[0];
    for (std::size_t i = 1; i < cells.size(); ++i) {
      for (const std::string& span : codeSpans({cells[i]})) row.spans.insert(span);
      row.leadingNumbers.push_back(cells[i].substr(0, cells[i].find_first_not_of("0123456789")));
    }
    rows.push_back(row);
  }
  EXPECT_GT(seen, 2) << file.name << " has no table under " << heading;
  return rows;
}

// The commands of the sh and bat code blocks, as typed: comments (which
// are in the README's language) dropped, continued lines joined.
std::set<std::string> shellCommands(const ReadmeFile& file, bool withoutDevelopmentSections) {
  std::vector<std::string> lines = linesOf(readme(file));
  if (withoutDevelopmentSections) {
    for (const char* heading : kDevelopmentSections) {
      const std::vector<std::string> dev = sectionOf(file, heading);
      const auto at = std::search(lines.begin(), lines.end(), dev.begin(), dev.end());
      if (at != lines.end()) lines.erase(at, at + static_cast<std::ptrdiff_t>(dev.size()));
    }
  }
  std::set<std::string> commands;
  for (const CodeBlock& block : blocksOf(lines)) {
    if (block.info != "sh" && block.info != "bat") continue;
    std::string command;
    for (std::string line : block.lines) {
      const std::size_t comment = line.find(" #");
      if (comment != std::string::npos) line.resize(comment);
      line.erase(line.find_last_not_of(' ') + 1);
      if (line.empty()) continue;
      command += line;
      if (command.back() == '\\') {
        command.back() = ' ';
        continue;
      }
      commands.insert(command);
      command.clear();
    }
  }
  return commands;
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

// Each case on each Linux platform (tests/runner.h): "Readme.Case/Native",
// "Readme.Case/Arm64".
class Readme : public ::testing::TestWithParam<testutil::Platform> {
 protected:
  testutil::TempDir tmp;
  // The README's /home/me and /tmp.
  fs::path home = tmp.path / "home";
  fs::path slashTmp = tmp.path / "tmp";
  testutil::Runner runner{GetParam(), tmp.path};

  void SetUp() override {
    if (!runner.unavailable().empty()) GTEST_SKIP() << runner.unavailable();
    freshDirectories();
  }

  // Each README's sessions start from the same empty folders.
  void freshDirectories() {
    fs::remove_all(home);
    fs::remove_all(slashTmp);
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

  testutil::RunOptions options(const std::vector<std::string>& args, std::string input = "",
                               const std::string& argv0 = "") const {
    return runner.options(args, std::move(input), home / "work", home.string(), argv0);
  }

  // Runs a README command: optionally "mkdir -p DIR && ", then "./run ARGS",
  // which runs the program with ARGS, or "brimfold ARGS", the installed
  // program, which shows itself by that name; optionally ">FILE" at the end.
  // Standard error goes in with standard output, as on a terminal; with
  // ">FILE", standard output goes to FILE and out holds standard error, what
  // the terminal still shows.
  RunResult runCommand(const std::string& command, const std::string& input = "") {
    std::istringstream words(command);
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    if (args.size() >= 4 && args[0] == "mkdir" && args[1] == "-p" && args[3] == "&&") {
      fs::create_directories(here(args[2]));
      args.erase(args.begin(), args.begin() + 4);
    }
    std::string outFile;
    if (!args.empty() && args.back().size() > 1 && args.back()[0] == '>') {
      outFile = here(args.back().substr(1));
      args.pop_back();
    }
    EXPECT_FALSE(args.empty() || (args[0] != "./run" && args[0] != "brimfold"))
        << "not a ./run or brimfold command: " << command;
    std::vector<std::string> programArgs;
    for (std::size_t i = 1; i < args.size(); ++i) programArgs.push_back(here(args[i]));
    testutil::RunOptions opt =
        options(programArgs, input, !args.empty() && args[0] == "brimfold" ? "brimfold" : "");
    opt.errToOut = outFile.empty();
    RunResult r = testutil::runProgram(opt);
    if (!outFile.empty()) {
      testutil::writeFile(outFile, r.out);
      r.out = r.err;
    }
    return r;
  }

  // Runs a README command that is a shell's (tail, cat), in bash, with the
  // README's paths as they are in this test.
  RunResult runShell(const std::string& command) {
    std::istringstream words(command);
    std::string script;
    for (std::string w; words >> w;) script += (script.empty() ? "" : " ") + here(w);
    testutil::RunOptions opt = options({});
    opt.program = "/bin/bash";
    opt.argv0 = "bash";
    opt.args = {"-c", script};
    opt.errToOut = true;
    return testutil::runProgram(opt);
  }

  std::string log() const { return readFile(home / ".logs/brimfold_last.log"); }
};

TEST_P(Readme, QuickStartRunsTheBatchSession) {
  for (const ReadmeFile& file : kReadmes) {
    SCOPED_TRACE(file.name);
    freshDirectories();
    const std::vector<std::string> quickStart = blockAfter(file, file.quickStart);
    ASSERT_FALSE(quickStart.empty());
    std::string first = quickStart[0].substr(0, quickStart[0].find('#'));
    first.erase(first.find_last_not_of(' ') + 1);

    const std::vector<Step> steps = stepsOf(blockAfter(file, file.batchSession));
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].command, first);
    EXPECT_EQ(steps[1].command, "cat ~/.logs/brimfold_last.log");

    const RunResult r = runCommand(steps[0].command);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(asInReadme(asShown(r.out)), steps[0].output);

    // The records as "file:line: message", line numbers included, exactly
    // as this run logged them; only the times differ from run to run and
    // have to be well formed. A record that moved to another line of the
    // source shows here as a README to update.
    static const std::regex kRecord(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\.\d{6} (.*)$)");
    std::vector<std::string> shownRecords;
    for (const std::string& line : steps[1].output) {
      std::smatch m;
      if (std::regex_match(line, m, kRecord)) {
        shownRecords.push_back(m.str(1));
      } else {
        ADD_FAILURE() << "README record not in the log's form: " << line;
      }
    }
    std::vector<std::string> loggedRecords;
    for (const testutil::Record& record : testutil::parseRecords(log())) {
      loggedRecords.push_back(
          asInReadme(record.file + ":" + std::to_string(record.line) + ": " + record.message));
    }
    EXPECT_EQ(loggedRecords, shownRecords) << "the log of this run:\n" << asInReadme(log());
  }
}

TEST_P(Readme, MenuSession) {
  for (const ReadmeFile& file : kReadmes) {
    SCOPED_TRACE(file.name);
    freshDirectories();
    // The answers come from the README's own scripted line.
    static const std::regex kScripted(R"(`printf '([^']*)' \| \./run`)");
    std::smatch m;
    const std::string text = readme(file);
    ASSERT_TRUE(std::regex_search(text, m, kScripted)) << "no scripted menu line";
    std::vector<std::string> answers;
    std::string input = std::regex_replace(m.str(1), std::regex(R"(\\n)"), "\n");
    for (const std::string& line : linesOf(input)) answers.push_back(line);

    const std::vector<Step> steps = stepsOf(blockAfter(file, file.menuSession));
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1].command, "ls");

    const RunResult r = runCommand(steps[0].command, input);
    EXPECT_EQ(r.status, 1);  // quit with "q"
    EXPECT_EQ(asInReadme(asShown(withAnswersEchoed(r.out, answers))), steps[0].output);

    std::string listed;
    for (const std::string& name : testutil::listDir(home / "work")) {
      listed += (listed.empty() ? "" : "  ") + name;
    }
    EXPECT_EQ(std::vector<std::string>{listed}, steps[1].output);
  }
}

TEST_P(Readme, HelpSession) {
  for (const ReadmeFile& file : kReadmes) {
    SCOPED_TRACE(file.name);
    const std::vector<Step> steps = stepsOf(blockAfter(file, file.helpSession));
    ASSERT_EQ(steps.size(), 1u);
    const RunResult r = runCommand(steps[0].command);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(asInReadme(asShown(r.out)), steps[0].output);
  }
}

// What a file receives of the progress lines, each state after "\r" and
// the last ending in two blanks: the README's session runs for real, tail
// and cat -A included.
TEST_P(Readme, ProgressBytesSession) {
  for (const ReadmeFile& file : kReadmes) {
    SCOPED_TRACE(file.name);
    freshDirectories();
    const std::vector<Step> steps = stepsOf(blockAfter(file, file.progressSession));
    ASSERT_EQ(steps.size(), 2u);
    const RunResult r = runCommand(steps[0].command);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(asInReadme(linesOf(r.out)), steps[0].output);
    const RunResult shown = runShell(steps[1].command);
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(asInReadme(linesOf(shown.out)), steps[1].output);
  }
}

// A command in one README and not in the other is one that changed in one
// of them only.
TEST_P(Readme, BothReadmesGiveTheSameCommands) {
  const std::set<std::string> english = shellCommands(kEnglish, true);
  const std::set<std::string> japanese = shellCommands(kJapanese, false);
  EXPECT_FALSE(english.empty());
  for (const std::string& c : english) EXPECT_TRUE(japanese.count(c)) << "only in README.md: " << c;
  for (const std::string& c : japanese) {
    EXPECT_TRUE(english.count(c)) << "only in README.ja.md: " << c;
  }
}

// The option, exit-status and menu-key tables have the same rows in both
// READMEs, and each row quotes the same options, keys and program texts.
TEST_P(Readme, BothReadmesHaveTheSameTables) {
  for (const auto heading : {&ReadmeFile::options, &ReadmeFile::statuses, &ReadmeFile::menuKeys}) {
    const std::vector<TableRow> english = tableAfter(kEnglish, kEnglish.*heading);
    const std::vector<TableRow> japanese = tableAfter(kJapanese, kJapanese.*heading);
    SCOPED_TRACE(kEnglish.*heading);
    ASSERT_EQ(english.size(), japanese.size());
    for (std::size_t i = 0; i < english.size(); ++i) {
      SCOPED_TRACE(english[i].key);
      EXPECT_EQ(english[i].key, japanese[i].key);
      EXPECT_EQ(english[i].spans, japanese[i].spans);
    }
  }
}

// The options of the tables are the program's, with its defaults.
TEST_P(Readme, OptionTablesMatchTheHelpText) {
  const RunResult r = testutil::runProgram(options({"-h"}));
  ASSERT_EQ(r.status, 0);
  // "  -d string" and, on the next line, the description and "(default V)".
  static const std::regex kOption(R"(\n  (-[a-z]+) [a-z]+\n[^\n]*\(default ([^\n]*)\))");
  std::vector<std::pair<std::string, std::string>> help;
  for (std::sregex_iterator it(r.err.begin(), r.err.end(), kOption), end; it != end; ++it) {
    help.emplace_back("`" + it->str(1) + "`", it->str(2));
  }
  ASSERT_EQ(help.size(), 3u) << r.err;
  for (const ReadmeFile& file : kReadmes) {
    SCOPED_TRACE(file.name);
    const std::vector<TableRow> rows = tableAfter(file, file.options);
    ASSERT_EQ(rows.size(), help.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].key, help[i].first);
      ASSERT_EQ(rows[i].leadingNumbers.size(), 2u);
      // A number is shown as it is; the working directory, quoted, in words.
      const std::string& shown = help[i].second;
      EXPECT_EQ(rows[i].leadingNumbers[1], shown[0] == '"' ? "" : shown);
    }
  }
}

// What the program prints and logs, one text per run, in the cases the
// READMEs describe; outOfMemory tells whether the run out of memory was
// among them.
struct ProgramOutputs {
  std::vector<std::string> texts;
  bool outOfMemory = false;
};

// Whether one run printed or logged the text; "…" stands for any text, and
// so does PROGRAM, the program's name.
bool printed(const ProgramOutputs& outputs, const std::string& text) {
  const std::string pattern = std::regex_replace(text, std::regex("PROGRAM"), "…");
  const std::string ellipsis = "…";
  std::vector<std::string> pieces;
  for (std::size_t at = 0;;) {
    const std::size_t next = pattern.find(ellipsis, at);
    pieces.push_back(pattern.substr(at, next - at));
    if (next == std::string::npos) break;
    at = next + ellipsis.size();
  }
  return std::any_of(outputs.texts.begin(), outputs.texts.end(), [&](const std::string& out) {
    std::size_t at = 0;
    for (const std::string& piece : pieces) {
      const std::size_t found = out.find(piece, at);
      if (found == std::string::npos) return false;
      at = found + piece.size();
    }
    return true;
  });
}

// Japanese, that is, with a character beyond ASCII other than "…".
bool isJapanese(const std::string& text) {
  const std::string rest = std::regex_replace(text, std::regex("…"), "");
  return std::any_of(rest.begin(), rest.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

INSTANTIATE_TEST_SUITE_P(, Readme,
                         ::testing::Values(testutil::Platform::kNative, testutil::Platform::kArm64),
                         testutil::PlatformName());

class ReadmeTexts : public Readme {
 protected:
  ProgramOutputs outputs;

  void collect(const testutil::RunOptions& opt) {
    const RunResult r = testutil::runProgram(opt);
    const fs::path log = home / ".logs/brimfold_last.log";
    outputs.texts.push_back(r.out + r.err + (fs::is_regular_file(log) ? readFile(log) : ""));
  }

  void SetUp() override {
    Readme::SetUp();
    if (IsSkipped()) return;
    // The help text, each kind of option error, and a negative size.
    const std::vector<std::string> kArgs[] = {
        {"-h"},       {"-x"}, {"-n"}, {"---n"}, {"-n", "abc"}, {"-n", "99999999999999999999"},
        {"-s", "-1"},
    };
    for (const std::vector<std::string>& args : kArgs) collect(options(args));
    // Every key of the menu, with a folder that does not exist and a size
    // beyond 64 bits.
    collect(options({}, "1\nmissing\n2\nTB\n9999999\n2\n\n3\n1\n0\nd\nhi\nzz\nq\n"));
    // A sample file that takes no data.
    fs::create_symlink("/dev/full", home / "work" / "sample_1");
    collect(options({"-n", "1", "-s", "1"}));
    fs::remove(home / "work" / "sample_1");
    // A log that cannot be created.
    fs::remove(home / ".logs/brimfold_last.log");
    fs::create_directories(home / ".logs/brimfold_last.log");
    collect(options({"-n", "0"}));
    fs::remove_all(home / ".logs");
    // A run into a folder that another run holds: here the shell holds the
    // folder's lock until the program (the command in "$@") has said that
    // it waits.
    testutil::RunOptions held = options({});
    held.args.insert(held.args.begin(), held.program);
    held.program = "/bin/bash";
    held.argv0 = "bash";
    held.args.insert(held.args.begin(), {"-c", R"(exec 9<"$PWD" && flock -x 9 || exit 1
"$@" -n 1 -s 1 9<&- >"$HOME/held.out" 2>&1 &
until grep -q 'が書き込み中です' "$HOME/held.out" || ! kill -0 $! 2>/dev/null; do sleep 0.01; done
exec 9<&-
wait $!
cat "$HOME/held.out")",
                                         "bash"});
    collect(held);
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizers, and qemu, need far more address space than this.
    if (runner.platform() == testutil::Platform::kNative) {
      testutil::RunOptions opt = options({"-n", "1", "-s", "100"});
      opt.inChild = [] {
        const rlimit lim{17000 * 1024, 17000 * 1024};
        setrlimit(RLIMIT_AS, &lim);
      };
      collect(opt);
      outputs.outOfMemory = true;
    }
#endif
  }
};

// A Japanese text in `code` is one the program prints, as is each text the
// READMEs list as its English ones.
TEST_P(ReadmeTexts, QuotedTextsAreTheProgramsOwn) {
  for (const ReadmeFile& file : kReadmes) {
    SCOPED_TRACE(file.name);
    std::vector<std::string> texts;
    for (const std::string& span : codeSpans(linesOf(readme(file)))) {
      if (isJapanese(span)) texts.push_back(span);
    }
    for (const std::string& span : codeSpans(sectionOf(file, file.languages))) {
      texts.push_back(span);
    }
    EXPECT_FALSE(texts.empty());
    for (const std::string& text : texts) {
      if (!outputs.outOfMemory && text == "メモリが不足しています") continue;
      EXPECT_TRUE(printed(outputs, text)) << "the program never prints " << text;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, ReadmeTexts,
                         ::testing::Values(testutil::Platform::kNative, testutil::Platform::kArm64),
                         testutil::PlatformName());

}  // namespace
