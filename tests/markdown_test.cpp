/*
 * Feeds small Markdown texts to the functions of markdown.h and compares what they return with
 * expected values written out by hand. The anchor and copy tests work on strings in memory, while
 * the link tests first write a package to a temporary folder, because checkLinks reads files. Most
 * checks run from tables whose rows share one loop; a null pointer in a row means that nothing may
 * be reported, and other text must be found in a reported message. A changed message in the
 * checker therefore needs the same change here.
 */
#include "markdown.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "test_util.h"

namespace {

namespace fs = testutil::fs;

// Anchors worked by hand from GitHub's rule, on the kinds of heading the
// docs have.
TEST(MarkdownAnchor, IsGitHubs) {
  // A dropped character leaves nothing in its place: ./test loses its dot and slash and becomes
  // test, while the blank on either side gives a hyphen. In "snake_case and -n" the blank's hyphen
  // meets the one already there, hence two in a row. The full-width capitals must come out in
  // lower case, still full-width.
  const std::pair<const char*, const char*> kCases[] = {
      {"Options and numbers", "options-and-numbers"},
      {"What `./test` runs", "what-test-runs"},
      {"The docs' samples", "the-docs-samples"},
      {"snake_case and -n", "snake_case-and--n"},
      {"[Linked](other.md#x) text", "linked-text"},
      {"<code>-d</code> folder", "-d-folder"},
      {"Windows で brimfold.exe を使う", "windows-で-brimfoldexe-を使う"},
      {"リンク、FIFO、デバイス（リース）", "リンクfifoデバイスリース"},
      {"Ｆull-width ＡＢ", "ｆull-width-ａｂ"},
  };
  for (const auto& [heading, anchor] : kCases) {
    // Names the heading in a failure, since the rows share one assertion.
    SCOPED_TRACE(heading);
    EXPECT_EQ(markdown::anchorOf(heading), anchor);
  }
}

// A few Markdown files in a folder of their own, as a package holds them.
struct Folder {
  // Held by the object, so the files belong to one Folder and a new case starts from a folder of
  // its own.
  testutil::TempDir tmp;
  std::vector<fs::path> files;
  explicit Folder(const std::vector<std::pair<std::string, std::string>>& contents) {
    for (const auto& [name, text] : contents) {
      // The package lies one level below the temporary folder, so "../outside.md" leads out of the
      // root yet stays inside the temporary folder.
      const fs::path path = tmp.path / "pkg" / testutil::utf8Path(name);
      // A name such as "doc/guide.md" needs its folder before the file can be written.
      fs::create_directories(path.parent_path());
      testutil::writeFile(path, text);
      // A file with another extension, such as LICENSE, is written as a link target but not handed
      // over to be read for links.
      if (path.extension() == ".md") files.push_back(path);
    }
  }
  // The root is the same "pkg" path that the files were built from, so each file lies under it.
  markdown::LinkReport check() const { return markdown::checkLinks(tmp.path / "pkg", files); }
};

// Each case a small package, with the one problem it has, or none.
TEST(MarkdownLinks, LeadWhereTheySay) {
  // Shared by several cases; its anchors include the-menu, so a link to #the-menus misses by one
  // letter.
  const std::string kGuide =
      "# Guide\n\n## The menu\n\nKeys.\n\n## Windows で brimfold.exe を使う\n";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    // A part of the message is enough, so a row can leave out the file and line at its start.
    const char* problem;  // nullptr: no problem
  };
  const Case kCases[] = {
      {"a file and a heading that are there",
       {{"README.md", "Read [the licence](LICENSE) and [the menu](doc/guide.md#the-menu).\n"},
        {"LICENSE", "MIT\n"},
        {"doc/guide.md", kGuide}},
       nullptr},
      {"a missing file",
       {{"README.md", "See [the notes](HACKING.md).\n"}},
       "there is no HACKING.md"},
      {"a missing image", {{"README.md", "![logo](img/logo.png)\n"}}, "there is no img/logo.png"},
      {"a reference to a missing file",
       {{"README.md", "See [notes].\n\n[notes]: doc/notes.md\n"}},
       "there is no doc/notes.md"},
      {"a wrong anchor",
       {{"README.md", "[the menu](doc/guide.md#the-menus)\n"}, {"doc/guide.md", kGuide}},
       "doc/guide.md has no heading with the anchor #the-menus"},
      {"a Japanese anchor",
       {{"README.md", "[Windows](doc/guide.md#windows-で-brimfoldexe-を使う)\n"},
        {"doc/guide.md", kGuide}},
       nullptr},
      {"a Japanese anchor, percent-escaped",
       {{"README.md",
         "[Windows](doc/guide.md#windows-%E3%81%A7-brimfoldexe-%E3%82%92%E4%BD%BF%E3%81%86)\n"},
        {"doc/guide.md", kGuide}},
       nullptr},
      {"a Japanese anchor off by a character",
       {{"README.md", "[Windows](doc/guide.md#windows-で-brimfoldexe-を使)\n"},
        {"doc/guide.md", kGuide}},
       "has no heading with the anchor #windows-で-brimfoldexe-を使"},
      {"a Japanese anchor in its own file",
       {{"README.ja.md", "## 終了ステータス\n\n[上記](#終了ステータス)\n"}},
       nullptr},
      {"a repeated heading, numbered",
       {{"a.md", "## Notes\n\n## Notes\n\n[second](#notes-1)\n"}},
       nullptr},
      {"an underlined heading", {{"a.md", "Title\n=====\n\n[title](#title)\n"}}, nullptr},
      {"a mark of its own", {{"a.md", "<a id=\"keys\"></a>\nKeys.\n\n[keys](#keys)\n"}}, nullptr},
      {"a heading in a code block is no heading",
       {{"a.md", "```\n## Fake\n```\n\n[fake](#fake)\n"}},
       "a.md has no heading with the anchor #fake"},
      {"a below that points down", {{"a.md", "[see below](#options)\n\n## Options\n"}}, nullptr},
      {"a below that points up",
       {{"a.md", "## Options\n\nText.\n\n[see below](#options)\n"}},
       "says below, but its heading is on line 1, above"},
      {"a 後述 that points up",
       {{"a.md", "## オプション\n\n[後述](#オプション)\n"}},
       "says below, but its heading is on line 1, above"},
      {"an above that points down",
       {{"a.md", "[Above](#options) it says.\n\n## Options\n"}},
       "says above, but its heading is on line 3, below"},
      {"an absolute path", {{"a.md", "[passwords](/etc/passwd)\n"}}, "an absolute path"},
      {"a link out of the package", {{"a.md", "[out](../outside.md)\n"}}, "leads out of"},
      {"an anchor into a file that is not Markdown",
       {{"a.md", "[licence](LICENSE#top)\n"}, {"LICENSE", "MIT\n"}},
       "an anchor into LICENSE, which is not Markdown"},
      {"links in code are text",
       {{"a.md", "Type `[x](missing.md)`.\n\n~~~\n[y](missing.md)\n~~~\n"}},
       nullptr},
      {"a link with a scheme is not followed",
       {{"a.md", "[site](https://example.com/x.md)\n"}},
       nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The temporary Folder lives to the end of this statement, so its files outlast the check, and
    // the report is kept by value.
    const markdown::LinkReport report = Folder(c.files).check();
    if (c.problem == nullptr) {
      // The streamed part runs only on failure, when there is a first problem to show.
      EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    } else {
      // An assertion that ends the test, since the next line reads element 0. Asking for exactly
      // one also catches a second, unexpected problem.
      ASSERT_EQ(report.problems.size(), 1u);
      EXPECT_NE(report.problems[0].find(c.problem), std::string::npos) << report.problems[0];
    }
  }
}

// What it counts: links in code are none, a link with a scheme is one that
// is not followed.
TEST(MarkdownLinks, CountsWhatItFollows) {
  // Of a.md, b.md and the site count, the code span does not; of b.md, only #top counts. That
  // makes 2 + 1 = 3 links, one of them with a scheme.
  const Folder folder({{"a.md", "[b](b.md) `[c](c.md)` [site](https://example.com)\n"},
                       {"b.md", "```\n[d](d.md)\n```\n[top](#top)\n\n# Top\n"}});
  const markdown::LinkReport report = folder.check();
  EXPECT_TRUE(report.problems.empty());
  EXPECT_EQ(report.files, 2);
  EXPECT_EQ(report.links, 3);
  EXPECT_EQ(report.withScheme, 1);
}

// Replaces the first occurrence only. A missing text fails the test, so that a case cannot pass by
// comparing the source with an unchanged copy.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A source in sections, and the copies a package may ship of it, or may not.
TEST(MarkdownCopy, DiffersFromItsSourceByItsLinksAlone) {
  const std::string kTop = "# Tool\n\nMore below; see [the options below](#options).\n\n";
  const std::string kGetIt =
      "## Get it\n\nRead [the licence](LICENSE) and [the notes](HACKING.md).\n\n";
  const std::string kWindows = "## Windows\n\nRun it.\n\n";
  const std::string kOptions = "## Options\n\n`-n [x](y)` counts.\n";
  const std::string source = kTop + kGetIt + kWindows + kOptions;
  // Get it and Windows change places, so the first line to differ is 5, where one has "## Get it"
  // and the other "## Windows".
  const std::string moved = kTop + kWindows + kGetIt + kOptions;
  // The three bytes of the UTF-8 byte-order mark, put before the text once.
  std::string crlf = "\xEF\xBB\xBF";
  for (const char c : source) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  using markdown::Copy;
  struct Case {
    const char* what;
    std::string shipped;
    Copy copy;
    const char* difference;  // nullptr: none
  };
  // The source's last section has no blank line at its end. Moving it up adds one there and takes
  // one from the section that is now last, and neither may count as a difference.
  const Case kCases[] = {
      {"the source itself", source, Copy::kInOrder, nullptr},
      {"a link renamed, another dropped",
       replaced(replaced(source, "(LICENSE)", "(copyright)"), "[the notes](HACKING.md)",
                "the notes"),
       Copy::kInOrder, nullptr},
      {"a byte-order mark and CR LF", crlf, Copy::kInOrder, nullptr},
      {"a link that says above now", replaced(source, "options below]", "options above]"),
       Copy::kInOrder, nullptr},
      {"a word changed", replaced(source, "Run it.", "Run it twice."), Copy::kInOrder,
       "line 11: the source has \"Run it.\", the copy \"Run it twice.\""},
      {"a link's text changed", replaced(source, "the licence]", "the license]"), Copy::kInOrder,
       "line 7: the source has"},
      {"above outside a link", replaced(source, "More below", "More above"), Copy::kInOrder,
       "line 3: the source has"},
      {"a link in a code span changed", replaced(source, "[x](y)", "x"), Copy::kInOrder,
       "line 15: the source has"},
      {"a line left out at the end", replaced(source, "`-n [x](y)` counts.\n", ""), Copy::kInOrder,
       "line 15: the copy ends before \"`-n [x](y)` counts.\""},
      {"a line added at the end", source + "Extra.\n", Copy::kInOrder,
       "line 16: the copy goes on: \"Extra.\""},
      {"a section moved up", moved, Copy::kInOrder, "line 5: the source has"},
      {"a section moved up, in any order", moved, Copy::kSectionsMoved, nullptr},
      {"the last section moved up, with the blank line before it",
       kTop + kOptions + "\n" + kGetIt + replaced(kWindows, "Run it.\n\n", "Run it.\n"),
       Copy::kSectionsMoved, nullptr},
      {"a section moved up and changed", replaced(moved, "Run it.", "Run it twice."),
       Copy::kSectionsMoved, "the copy lacks the section \"## Windows\" as the source has it"},
      {"a line moved to another section",
       replaced(replaced(moved, "Run it.\n\n", ""), "## Options\n\n", "## Options\n\nRun it.\n\n"),
       Copy::kSectionsMoved, "the copy has a section \"## Options\" that the source has not"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> differences =
        markdown::copyDifferences(source, c.shipped, c.copy);
    if (c.difference == nullptr) {
      EXPECT_TRUE(differences.empty()) << differences.front();
    } else {
      // Ends the test on an empty list, which has no front() for the message below.
      ASSERT_FALSE(differences.empty());
      bool found = false;
      // The expected text must start a message, not just occur in it, so a line number is matched
      // from its beginning. One match among the differences is enough, as a single change may be
      // reported more than once.
      for (const std::string& d : differences) found = found || d.find(c.difference) == 0;
      EXPECT_TRUE(found) << differences.front();
    }
  }
}

}  // namespace
