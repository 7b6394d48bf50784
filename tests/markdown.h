// Markdown as GitHub reads it, as far as the docs need: which lines are
// code, the headings and the anchors GitHub gives them, the links, and a
// shipped copy against its source. The README tests read the docs with it,
// and docs_check (tests/docs_check.cpp) the Markdown files of each package.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace markdown {

// The lines of a text, without the line ends (LF or CR LF) and without a
// byte-order mark before the first.
std::vector<std::string> linesOf(std::string_view text);

// For each line, whether it is code: a fence (``` or ~~~, indented by three
// blanks at most) opens a block, and the next fence of the same kind closes
// it; both fences count as code.
std::vector<bool> codeLines(const std::vector<std::string>& lines);

// A fenced code block: the number of its opening fence's line (from 1), its
// info string ("sh", "bat" or none) and the lines between its fences.
struct CodeBlock {
  int line;
  std::string info;
  std::vector<std::string> lines;
};
std::vector<CodeBlock> blocksOf(const std::vector<std::string>& lines);

// The texts in `code spans` outside code blocks; a line end in one is a
// blank, as Markdown shows it.
std::vector<std::string> codeSpans(const std::vector<std::string>& lines);

// The anchor GitHub gives a heading of this text: the text as shown (links
// as their text, HTML tags dropped), in lower case, without what is neither
// a letter nor a digit of any script (as the C.UTF-8 locale classes them)
// but hyphens and underscores, each blank a hyphen.
std::string anchorOf(std::string_view heading);

// A place a link can lead to: a heading ("# " to "###### ", or a line
// underlined with = or -) with its level and text, or an <a id="..."> or
// <a name="..."> mark, level 0 and no text. A heading's anchor repeated in
// the same file takes -1, -2 ... as GitHub numbers them.
struct Heading {
  int line;
  int level;
  std::string text;
  std::string anchor;
};
std::vector<Heading> headingsOf(const std::vector<std::string>& lines);

// A link outside code: an inline link or image ([text](target),
// ![text](target)), or a reference definition ([text]: target).
struct Link {
  int line;
  std::string text;
  std::string target;
};
std::vector<Link> linksOf(const std::vector<std::string>& lines);

// What a link check found in the files it was given.
struct LinkReport {
  int files = 0;
  int links = 0;
  int withScheme = 0;                 // https: and the like, which lead elsewhere on purpose
  std::vector<std::string> problems;  // "FILE:LINE: [TEXT](TARGET): why"
};

// Follows every link of the Markdown files (paths under root): a relative
// link names a file under root, an anchor one of the target's headings, and
// a link within its file whose text says its section lies below (below,
// 下記, 後述) leads down, one that says above (above, 上記, 前述) up. A link
// with a scheme is counted, not followed; an absolute path is a problem.
LinkReport checkLinks(const std::filesystem::path& root,
                      const std::vector<std::filesystem::path>& files);

// How a shipped copy may differ from its source: by its links alone, each
// reduced to its text with the words that say where a section lies made one
// (a package drops the links to files it does not hold, and turns "below"
// into "above" where a section moved up), and by a byte-order mark and CR
// LF line ends. kSectionsMoved also lets the sections (from one heading of
// level 1 or 2 to the next) come in another order, as the Windows .zip
// moves the one on brimfold.exe up.
enum class Copy { kInOrder, kSectionsMoved };

// What keeps shipped from being a copy of source; empty when nothing does.
std::vector<std::string> copyDifferences(std::string_view source, std::string_view shipped,
                                         Copy copy);

}  // namespace markdown
