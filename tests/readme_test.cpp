// The docs against the program. Every sample the READMEs and the user guides
// show is what scripts/update_docs.sh makes from real runs, and its --check
// fails when one has drifted; every other command in their code blocks is
// run here as typed, or is named with the step that runs it; the two
// languages give the same commands and tables; the option table has the
// help text's defaults; and every Japanese text the docs quote is one the
// program prints.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "markdown.h"
#include "program_output.h"
#include "runner.h"
#include "test_util.h"

namespace {

namespace fs = testutil::fs;
using testutil::readFile;
using testutil::RunResult;

using markdown::blocksOf;
using markdown::CodeBlock;
using markdown::codeSpans;
using markdown::linesOf;

const fs::path kSource = BRIMFOLD_SOURCE_DIR;

// A document in both languages, and the headings of the parts the tests
// compare; the two say the same things, each in its own language.
struct DocPair {
  const char* english;
  const char* japanese;
};
const DocPair kReadmes = {"README.md", "README.ja.md"};
const DocPair kGuides = {"doc/guide.md", "doc/ja/guide.md"};
const DocPair kDocs[] = {kReadmes, kGuides};

// A table of one document pair: the heading it is the first table under.
struct Table {
  DocPair docs;
  const char* english;
  const char* japanese;
};
const Table kOptions = {kReadmes, "## Options and numbers", "## オプションと数値"};
const Table kTables[] = {
    kOptions,
    {kReadmes, "## Exit statuses", "## 終了ステータス"},
    {kGuides, "## The menu", "## メニュー"},
};
// The sections that list the texts the program shows in English.
const Table kLanguages = {kGuides, "## Languages", "## 表示の言語"};

std::string document(const std::string& name) { return readFile(kSource / name); }

// The lines under the heading ("## Title") to the next heading of its level
// or above.
std::vector<std::string> sectionOf(const std::string& name, const std::string& heading) {
  const std::vector<std::string> lines = linesOf(document(name));
  const std::vector<markdown::Heading> headings = markdown::headingsOf(lines);
  const auto start =
      std::find_if(headings.begin(), headings.end(), [&](const markdown::Heading& h) {
        return h.level > 0 && std::string(h.level, '#') + " " + h.text == heading;
      });
  if (start == headings.end()) {
    ADD_FAILURE() << name << " has no heading " << heading;
    return {};
  }
  const auto next = std::find_if(start + 1, headings.end(), [&](const markdown::Heading& h) {
    return h.level > 0 && h.level <= start->level;
  });
  return {lines.begin() + start->line,
          next == headings.end() ? lines.end() : lines.begin() + next->line - 1};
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
std::vector<TableRow> tableAfter(const std::string& name, const std::string& heading) {
  std::vector<TableRow> rows;
  int seen = 0;
  for (const std::string& line : sectionOf(name, heading)) {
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
  EXPECT_GT(seen, 2) << name << " has no table under " << heading;
  return rows;
}

// The commands of the sh and bat code blocks, as typed: comments (which
// are in the document's language) dropped, continued lines joined.
std::set<std::string> shellCommands(const std::string& name) {
  std::set<std::string> commands;
  for (const CodeBlock& block : blocksOf(linesOf(document(name)))) {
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

// scripts/update_docs.sh with args, on the program (under the emulator of
// this build, if any); its output and standard error together.
RunResult updateDocs(const std::vector<std::string>& args, const std::string& program) {
  testutil::RunOptions opt;
  opt.program = (kSource / "scripts/update_docs.sh").string();
  opt.argv0 = opt.program;
  opt.args = args;
  opt.cwd = kSource.string();
  opt.env = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "BRIMFOLD_BIN=" + program,
             "BRIMFOLD_QEMU=" BRIMFOLD_EMULATOR};
  opt.errToOut = true;
  return testutil::runProgram(opt);
}

// A command in one language and not in the other is one that changed in
// one of them only.
TEST(ReadmeDocs, BothLanguagesGiveTheSameCommands) {
  for (const DocPair& docs : kDocs) {
    SCOPED_TRACE(docs.english);
    const std::set<std::string> english = shellCommands(docs.english);
    const std::set<std::string> japanese = shellCommands(docs.japanese);
    EXPECT_FALSE(english.empty());
    for (const std::string& c : english) EXPECT_TRUE(japanese.count(c)) << "only in English: " << c;
    for (const std::string& c : japanese)
      EXPECT_TRUE(english.count(c)) << "only in Japanese: " << c;
  }
}

// The option, exit-status and menu-key tables have the same rows in both
// languages, and each row quotes the same options, keys and program texts.
TEST(ReadmeDocs, BothLanguagesHaveTheSameTables) {
  for (const Table& table : kTables) {
    SCOPED_TRACE(table.english);
    const std::vector<TableRow> english = tableAfter(table.docs.english, table.english);
    const std::vector<TableRow> japanese = tableAfter(table.docs.japanese, table.japanese);
    ASSERT_EQ(english.size(), japanese.size());
    for (std::size_t i = 0; i < english.size(); ++i) {
      SCOPED_TRACE(english[i].key);
      EXPECT_EQ(english[i].key, japanese[i].key);
      EXPECT_EQ(english[i].spans, japanese[i].spans);
    }
  }
}

// Who runs a command of the docs' code blocks. The commands of a sample
// are scripts/update_docs.sh's, which SamplesAreWhatTheProgramMakes runs.
enum class RunBy {
  kHere,        // ReadmeCommands below, on Linux
  kWine,        // ReadmeWindows below, in cmd under Wine
  kUpdateDocs,  // scripts/update_docs.sh, which builds with it as typed
  kTestItself,  // ./test: the command that runs these tests
  kPackages,    // scripts/check_packages.sh, the step of ./test that makes,
                // checks and installs the packages
  kWindows,     // nobody here: a cmd line that only a real Windows runs, as
                // Wine's cmd cannot (chcp 65001: "Invalid code page")
};

// A command as the docs show it, who runs it, and, for one that writes
// files, what the text beside it says: count files of size bytes (shown so
// in the progress line) in folder, below what /tmp is to a Linux command
// (its home folder is /tmp/home) or below the .exe's folder on Windows. A
// command that would need gigabytes of disk finds links to /dev/null in
// place of its files; it writes through them all the same. It ends with
// status, and its output holds prints.
struct DocCommand {
  const char* text;
  RunBy by;
  const char* folder = nullptr;
  int count = 0;
  std::uintmax_t size = 0;
  const char* shown = nullptr;
  bool toNull = false;
  int status = 0;
  const char* prints = nullptr;
};

// The line of the .zip in the SHA256SUMS that ReadmeWindows puts beside
// brimfold.exe, in the release's format (its digits made up: find only
// picks the line out).
const char* const kZipSum =
    "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef  brimfold-1.0.0-win64.zip";
// In the order a reader types them: each Windows block's mkdir first.
const DocCommand kDocCommands[] = {
    {"scripts/release.sh", RunBy::kPackages},
    {"cd dist && sha256sum -c SHA256SUMS", RunBy::kPackages},
    {"apt install ./brimfold_1.0.0-1_amd64.deb", RunBy::kPackages},
    {"sudo apt install ./brimfold_1.0.0-1_amd64.deb", RunBy::kPackages},
    {"man brimfold", RunBy::kPackages},
    {"mkdir -p /tmp/out && ./run -d /tmp/out -n 3 -s 15000000", RunBy::kUpdateDocs},
    {"./test", RunBy::kTestItself},
    {"mkdir -p ~/big && brimfold -d ~/big -n 10 -s 1073741824", RunBy::kHere, "home/big", 10,
     1073741824, "1,073,741,824", true},
    {"mkdir -p /tmp/small && brimfold -d /tmp/small -n 1000 -s 4096", RunBy::kHere, "small", 1000,
     4096, "4,096"},
    {"mkdir -p /tmp/out && time sh -c 'brimfold -d /tmp/out -n 10 -s 104857600 && sync -f "
     "/tmp/out'",
     RunBy::kHere, "out", 10, 104857600, "104,857,600", true},
    {R"(find "win64" SHA256SUMS)", RunBy::kWine, nullptr, 0, 0, nullptr, false, 0, kZipSum},
    {"mkdir data", RunBy::kWine},
    {R"(.\brimfold.exe -d data -n 3 -s 15000000)", RunBy::kWine, "data", 3, 15000000, "15,000,000"},
    {"mkdir big", RunBy::kWine},
    {R"(.\brimfold.exe -d big -n 10 -s 1073741824)", RunBy::kWine, "big", 10, 1073741824,
     "1,073,741,824", true},
    {"mkdir small", RunBy::kWine},
    {R"(.\brimfold.exe -d small -n 1000 -s 4096)", RunBy::kWine, "small", 1000, 4096, "4,096"},
    // The menu answered from a file: a size of 1 MiB and 5 files, written
    // into the working folder; the menu ends with status 1.
    {">answers.txt echo 2", RunBy::kWine},
    {">>answers.txt echo MB", RunBy::kWine},
    {">>answers.txt echo 1", RunBy::kWine},
    {">>answers.txt echo 3", RunBy::kWine},
    {">>answers.txt echo 5", RunBy::kWine},
    {">>answers.txt echo 0", RunBy::kWine},
    {">>answers.txt echo q", RunBy::kWine},
    {R"(.\brimfold.exe < answers.txt)", RunBy::kWine, ".", 5, 1048576, "1,048,576", false, 1},
    {"chcp 65001", RunBy::kWindows},
    // The last run had no failure: find shows the log's name alone, and
    // its status is 1.
    {R"(find "Errer" %USERPROFILE%\.logs\brimfold_last.log)", RunBy::kWine, nullptr, 0, 0, nullptr,
     false, 1, "\n---------- "},
};

// Every command in a code block of the docs is run by somebody: a block is
// a sample or an sh or bat block, each of whose commands has its row above,
// and each row is a command some doc still shows.
TEST(ReadmeDocs, EveryCommandIsRun) {
  std::set<std::string> shown;
  for (const DocPair& docs : kDocs) {
    for (const char* name : {docs.english, docs.japanese}) {
      SCOPED_TRACE(name);
      const std::vector<std::string> lines = linesOf(document(name));
      for (const CodeBlock& block : blocksOf(lines)) {
        const std::string before = block.line > 1 ? lines[block.line - 2] : "";
        EXPECT_TRUE(block.info == "sh" || block.info == "bat" ||
                    before.rfind("<!-- sample: ", 0) == 0)
            << "a code block that nobody runs, after: " << before;
      }
      for (const std::string& c : shellCommands(name)) shown.insert(c);
    }
  }
  for (const std::string& c : shown) {
    EXPECT_TRUE(std::any_of(std::begin(kDocCommands), std::end(kDocCommands),
                            [&](const DocCommand& row) { return row.text == c; }))
        << "nobody runs: " << c
        << " (give it a row in kDocCommands, or make it a sample of scripts/update_docs.sh)";
  }
  const std::string script = readFile(kSource / "scripts/update_docs.sh");
  for (const DocCommand& row : kDocCommands) {
    EXPECT_TRUE(shown.count(row.text)) << "no doc shows: " << row.text;
    if (row.by == RunBy::kUpdateDocs) {
      EXPECT_NE(script.find('"' + std::string(row.text) + '"'), std::string::npos)
          << "scripts/update_docs.sh does not run: " << row.text;
    }
  }
}

// Every link of the docs here leads to a file of the checkout and a heading
// in it, and down or up as its words say, as docs_check follows those of
// the copies the packages ship (scripts/package_contents.sh).
TEST(ReadmeDocs, EveryLinkLeadsSomewhere) {
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(kSource), end; it != end; ++it) {
    const std::string name = it->path().filename().string();
    // The builds (with the shipped copies, checked in their packages) and
    // what tools keep in the checkout are no docs.
    if (it->is_directory() && (name == "build" || name == "node_modules" || name[0] == '.')) {
      it.disable_recursion_pending();
    } else if (it->is_regular_file() && it->path().extension() == ".md") {
      files.push_back(it->path());
    }
  }
  const markdown::LinkReport report = markdown::checkLinks(kSource, files);
  EXPECT_GE(report.files, static_cast<int>(2 * std::size(kDocs)));
  EXPECT_GT(report.links, report.withScheme);
  for (const std::string& problem : report.problems) ADD_FAILURE() << problem;
}

// What a command wrote is what its row says: its files, each of its size,
// and a finished progress line for each.
void expectWritten(const DocCommand& c, const fs::path& folder, const std::string& out) {
  int files = 0;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().filename().string().rfind("sample_", 0) != 0) continue;
    ++files;
    if (!c.toNull) {
      EXPECT_EQ(fs::file_size(entry.path()), c.size) << entry.path();
    }
  }
  EXPECT_FALSE(ec) << folder << ": " << ec.message();
  EXPECT_EQ(files, c.count);
  const std::string finished = std::string(": ") + c.shown + " / " + c.shown + "  \n";
  int lines = 0;
  for (std::size_t at = out.find(finished); at != std::string::npos;
       at = out.find(finished, at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, c.count) << out.substr(0, 2000);
}

// The Linux commands, typed as they are, each in a mount namespace of its
// own in which /tmp is a fresh folder of the test's, the home folder is
// /tmp/home and the program is brimfold on PATH.
TEST(ReadmeCommands, LinuxCommandsDoWhatTheTextSays) {
  std::vector<std::string> unshare = {"--mount", "--propagation", "private"};
  if (geteuid() != 0) unshare.insert(unshare.begin(), "--map-root-user");
  testutil::RunOptions probe;
  probe.program = "/usr/bin/unshare";
  probe.argv0 = "unshare";
  probe.args = unshare;
  probe.args.push_back("/bin/true");
  if (testutil::runProgram(probe).status != 0) {
    GTEST_SKIP() << "no mount namespace may be made here (unshare --mount)";
  }
  for (const DocCommand& c : kDocCommands) {
    if (c.by != RunBy::kHere) continue;
    SCOPED_TRACE(c.text);
    const testutil::TempDir tmp;
    fs::create_directories(tmp.path / "home");
    fs::create_directories(tmp.path / "bin");
    // A copy, not a link: the build may itself be under the /tmp that the
    // namespace hides.
    fs::copy_file(BRIMFOLD_BIN, tmp.path / "bin/brimfold");
    if (!testutil::emulatorWords().empty()) {
      // Under an emulator, "brimfold" on the PATH starts the copy through it.
      fs::rename(tmp.path / "bin/brimfold", tmp.path / "bin/brimfold.target");
      testutil::writeFile(tmp.path / "bin/brimfold",
                          "#!/bin/sh\nexec " BRIMFOLD_EMULATOR
                          " -0 brimfold /tmp/bin/brimfold.target \"$@\"\n");
      fs::permissions(tmp.path / "bin/brimfold", fs::perms::owner_all);
    }
    if (c.toNull) testutil::linkSamplesToNull(tmp.path / c.folder, c.count);
    testutil::RunOptions opt = probe;
    opt.args = unshare;
    opt.args.insert(opt.args.end(),
                    {"/bin/bash", "-c", R"(mount --bind "$1" /tmp && cd ~ && eval "$2")", "bash",
                     tmp.path.string(), c.text});
    opt.env = {"HOME=/tmp/home", "PATH=/tmp/bin:/usr/bin:/bin", "TZ=Asia/Tokyo"};
    opt.cwd = tmp.path.string();
    const RunResult r = testutil::runProgram(opt);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    expectWritten(c, tmp.path / c.folder, r.out);
  }
}

// A copy of the docs (of the checkout, or of another copy) in a folder of
// its own, for the script to check.
struct DocsCopy {
  testutil::TempDir tmp;
  const std::vector<std::string> names = {kReadmes.english, kReadmes.japanese, kGuides.english,
                                          kGuides.japanese};

  explicit DocsCopy(const fs::path& from = kSource) {
    for (const std::string& name : names) {
      fs::create_directories((tmp.path / name).parent_path());
      fs::copy_file(from / name, tmp.path / name);
    }
  }
  std::string text(const std::string& name) const { return readFile(tmp.path / name); }
  // Replaces the first `from` in the copy of name by `to`.
  void alter(const std::string& name, const std::string& from, const std::string& to) const {
    std::string altered = text(name);
    const std::size_t at = altered.find(from);
    ASSERT_NE(at, std::string::npos) << name << " lacks " << from;
    testutil::writeFile(tmp.path / name, altered.replace(at, from.size(), to));
  }
  RunResult check() const {
    return updateDocs({"--check", "--root", tmp.path.string()}, BRIMFOLD_BIN);
  }
  RunResult update() const { return updateDocs({"--root", tmp.path.string()}, BRIMFOLD_BIN); }
};

// A record whose line number moved, as an edit above its log statement
// moves it, is no drift: --check passes. A record of another file and a
// menu line that is not the program's are: --check shows each in a diff,
// and the one command that mends it. It writes nothing; the update puts
// back exactly what the program makes, line numbers too, and a second
// check finds nothing more. The docs it starts from are those the update
// makes, so that the checkout's line numbers, which may lag, do not count.
TEST(ReadmeCheck, FailsWhenASampleDriftsAndTheUpdateMendsIt) {
  const DocsCopy fresh;
  const RunResult made = fresh.update();
  ASSERT_EQ(made.status, 0) << made.out;
  // The first record of the sample log: its time and file, its line, the rest.
  static const std::regex kRecord(
      R"(\n(YYYY/MM/DD HH:MM:SS\.uuuuuu [a-z_]+)(\.cpp:)([0-9]+)(: [^\n]*))");
  std::smatch m;
  const std::string guide = fresh.text(kGuides.english);
  ASSERT_TRUE(std::regex_search(guide, m, kRecord)) << "no log record in " << kGuides.english;
  const std::string record = m.str(1) + m.str(2) + m.str(3) + m.str(4);
  struct Case {
    const char* what;
    const char* name;
    std::string from;
    std::string to;
    std::string diff;  // empty: the check passes
  };
  const Case kCases[] = {
      {"a line number", kGuides.english, record,
       m.str(1) + m.str(2) + std::to_string(std::stoi(m.str(3)) + 1) + m.str(4), ""},
      {"a file", kGuides.english, record, m.str(1) + "_old" + m.str(2) + m.str(3) + m.str(4),
       "\n-" + m.str(1) + "_old" + m.str(2) + "LINE" + m.str(4) + "\n+" + m.str(1) + m.str(2) +
           "LINE" + m.str(4) + "\n"},
      {"a menu line", kGuides.japanese, "3) 作成個数  : 2\n", "3) 作成個数  : 3\n",
       "\n-3) 作成個数  : 3\n+3) 作成個数  : 2\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const DocsCopy docs(fresh.tmp.path);
    docs.alter(c.name, c.from, c.to);
    const RunResult r = docs.check();
    EXPECT_EQ(r.status, c.diff.empty() ? 0 : 1) << r.out;
    EXPECT_EQ(r.out.find("--- " + std::string(kReadmes.english)), std::string::npos) << r.out;
    if (!c.diff.empty()) {
      EXPECT_NE(r.out.find(c.diff), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("scripts/update_docs.sh rewrites them"), std::string::npos) << r.out;
    }
    EXPECT_NE(docs.text(c.name).find(c.to), std::string::npos) << "--check wrote";

    const RunResult update = docs.update();
    EXPECT_EQ(update.status, 0) << update.out;
    for (const std::string& name : docs.names) {
      EXPECT_EQ(docs.text(name), fresh.text(name)) << name;
    }
    const RunResult again = docs.check();
    EXPECT_EQ(again.status, 0) << again.out;
  }
}

// Markers the script cannot fill are errors, and it writes nothing.
TEST(ReadmeCheck, RefusesMarkersItCannotFill) {
  struct Case {
    const char* what;
    std::vector<std::string> names;  // the documents altered
    const char* from;
    const char* to;
    const char* error;
  };
  const Case kCases[] = {
      {"a sample no run makes",
       {kReadmes.english},
       "<!-- sample: batch -->",
       "<!-- sample: batch-run -->",
       "no sample is named batch-run"},
      {"a sample left open",
       {kGuides.japanese},
       "<!-- /sample -->\n\n失敗は",
       "\n失敗は",
       "the sample batch-log has no end marker"},
      {"a sample inside another",
       {kGuides.english},
       "```\n<!-- /sample -->\n\n## The help text",
       "```\n\n## The help text",
       "a sample begins inside the sample menu"},
      {"a sample no document shows",
       {kGuides.english, kGuides.japanese},
       "<!-- sample: help -->",
       "<!-- sample: menu -->",
       "no document shows the sample help"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const DocsCopy docs;
    for (const std::string& name : c.names) docs.alter(name, c.from, c.to);
    std::vector<std::string> altered;
    for (const std::string& name : docs.names) altered.push_back(docs.text(name));
    const RunResult r = docs.check();
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(c.error), std::string::npos) << r.out;
    const RunResult update = docs.update();
    EXPECT_EQ(update.status, 2) << update.out;
    for (std::size_t i = 0; i < docs.names.size(); ++i) {
      EXPECT_EQ(docs.text(docs.names[i]), altered[i]) << docs.names[i];
    }
  }
}

// Each case on each Linux platform (tests/runner.h): "Readme.Case/Linux",
// "Readme.Case/Arm64".
BRIMFOLD_E2E_SUITE(Readme, testutil::kLinuxPrograms);

// The samples in the docs are what this platform's program makes now.
TEST_P(Readme, SamplesAreWhatTheProgramMakes) {
  const RunResult r = updateDocs({"--check"}, runner().program());
  EXPECT_EQ(r.status, 0) << r.out
                         << "\nA sample differs from what the program makes now. To mend the "
                            "docs, run: scripts/update_docs.sh";
}

// The options of the tables are the program's, with its defaults.
TEST_P(Readme, OptionTablesMatchTheHelpText) {
  const RunResult r = run({"-h"});
  ASSERT_EQ(r.status, 0);
  // "  -d string" and, on the next line, the description and "(default V)".
  static const std::regex kOption(R"(\n  (-[a-z]+) [a-z]+\n[^\n]*\(default ([^\n]*)\))");
  std::vector<std::pair<std::string, std::string>> help;
  for (std::sregex_iterator it(r.err.begin(), r.err.end(), kOption), end; it != end; ++it) {
    help.emplace_back("`" + it->str(1) + "`", it->str(2));
  }
  ASSERT_EQ(help.size(), 3u) << r.err;
  for (const auto& [name, heading] : {std::pair{kOptions.docs.english, kOptions.english},
                                      std::pair{kOptions.docs.japanese, kOptions.japanese}}) {
    SCOPED_TRACE(name);
    const std::vector<TableRow> rows = tableAfter(name, heading);
    ASSERT_EQ(rows.size(), help.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].key, help[i].first);
      ASSERT_EQ(rows[i].leadingNumbers.size(), 2u);
      // A number is shown as it is; the working folder, quoted, in words.
      const std::string& shown = help[i].second;
      EXPECT_EQ(rows[i].leadingNumbers[1], shown[0] == '"' ? "" : shown);
    }
  }
}

// What the program prints and logs, one text per run, in the cases the
// docs describe; outOfMemory tells whether the run out of memory was among
// them.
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

// Japanese, that is, with kana, kanji or Japanese punctuation; full-width
// letters and digits alone (a typed "ＭＢ") are not.
bool isJapanese(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = text[i];
    const std::size_t n = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
    char32_t code = n == 1 ? c : c & (0x7f >> n);
    for (std::size_t k = 1; k < n && i + k < text.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
    }
    if ((code >= 0x3000 && code <= 0x30ff) || (code >= 0x4e00 && code <= 0x9fff)) return true;
    i += n;
  }
  return false;
}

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
    fs::create_symlink("/dev/full", work / "sample_1");
    collect(options({"-n", "1", "-s", "1"}));
    fs::remove(work / "sample_1");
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
    if (runner().platform() == testutil::Platform::kLinux) {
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
// guides list as its English ones.
TEST_P(ReadmeTexts, QuotedTextsAreTheProgramsOwn) {
  for (const auto& [name, languages] :
       {std::pair{kReadmes.english, ""}, std::pair{kReadmes.japanese, ""},
        std::pair{kLanguages.docs.english, kLanguages.english},
        std::pair{kLanguages.docs.japanese, kLanguages.japanese}}) {
    SCOPED_TRACE(name);
    std::vector<std::string> texts;
    for (const std::string& span : codeSpans(linesOf(document(name)))) {
      if (isJapanese(span)) texts.push_back(span);
    }
    if (*languages != '\0') {
      for (const std::string& span : codeSpans(sectionOf(name, languages))) texts.push_back(span);
    }
    EXPECT_FALSE(texts.empty());
    for (const std::string& text : texts) {
      if (!outputs.outOfMemory && text == "メモリが不足しています") continue;
      EXPECT_TRUE(printed(outputs, text)) << "the program never prints " << text;
    }
  }
}

BRIMFOLD_E2E_INSTANTIATE(ReadmeTexts, testutil::kLinuxPrograms);

// The Windows commands, typed as they are into cmd (cmd /c, one line after
// another) in the folder that the .zip unpacks to, brimfold-1.0.0-win64,
// which holds brimfold.exe and, as the folder the .zip came to would, a
// SHA256SUMS. PowerShell, the other shell the README names, is not there
// under Wine. They run from the Linux build: the lines come from the docs,
// which the Linux test program reads.
BRIMFOLD_E2E_SUITE(ReadmeWindows, testutil::kWineHosted);

TEST_P(ReadmeWindows, CommandsDoWhatTheTextSays) {
  const fs::path unpacked = work / "brimfold-1.0.0-win64";
  fs::create_directories(unpacked);
  fs::copy_file(runner().program(), unpacked / "brimfold.exe");
  testutil::writeFile(unpacked / "SHA256SUMS",
                      std::string(64, '1') + "  brimfold-1.0.0-Linux-aarch64.tar.gz\n" +
                          std::string(64, '2') + "  brimfold-1.0.0-Linux-x86_64.tar.gz\n" +
                          kZipSum + "\n" + std::string(64, '3') + "  brimfold_1.0.0-1_amd64.deb\n" +
                          std::string(64, '4') + "  brimfold_1.0.0-1_arm64.deb\n");
  // Each line goes into a batch file, which cmd reads as typed: Wine
  // passes a word with a blank or a quote in it to cmd /c with quotes and
  // backslashes of its own. cmd is started for it as for the program, with
  // USERPROFILE set.
  const fs::path batch = work / "line.bat";
  for (const DocCommand& c : kDocCommands) {
    if (c.by != RunBy::kWine) continue;
    SCOPED_TRACE(c.text);
    if (c.toNull) testutil::linkSamplesToNull(unpacked / c.folder, c.count);
    testutil::writeFile(batch, "@echo off\r\n" + std::string(c.text) + "\r\n");
    const RunResult r = testutil::runProgram(
        runner().optionsOf(runner().throughCmd(typed(batch), profile), "", unpacked, profile));
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    if (c.folder != nullptr) expectWritten(c, unpacked / c.folder, r.out);
    if (c.prints != nullptr) {
      EXPECT_NE(r.out.find(c.prints), std::string::npos) << r.out;
    }
  }
}

}  // namespace
