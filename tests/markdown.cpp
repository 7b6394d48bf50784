/*
 * Checks Markdown texts in two ways: whether their links lead to files and headings that exist
 * under a root folder, and whether a shipped copy still says what its source says. Both start by
 * cutting the text into lines with linesOf; codeLines then flags the lines of fenced blocks, so
 * that a # or a bracket in sample code is not taken for a heading or a link. checkLinks compares
 * the targets from linksOf with the anchors from headingsOf, while copyDifferences reduces links
 * to their text first and then compares lines or whole sections. The loops count lines from 0, but
 * the line numbers handed out start at 1. Calls share no state but constant patterns and one
 * locale object.
 */
#include "markdown.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <regex>
#include <stdexcept>

#include "utf8.h"

namespace markdown {

namespace fs = std::filesystem;

namespace {

// Captures three characters however long the fence is; blocksOf strips the rest of a longer run
// from the info string.
const std::regex kFence("^ {0,3}(```|~~~)");

// Text of blanks alone becomes empty: the first erase takes everything, and in the second npos + 1
// wraps to 0.
std::string trimmed(std::string text) {
  text.erase(0, text.find_first_not_of(" \t"));
  text.erase(text.find_last_not_of(" \t") + 1);
  return text;
}

// Where each inline link or image of a line outside code starts and ends,
// and its text and target; one in a code span (an odd number of backticks
// before it) is text, as GitHub shows it.
struct InlineLink {
  // Byte offset and length of the whole construct, from the "!" or "[" to the closing ")", so that
  // comparable can replace it in place.
  std::size_t at;
  std::size_t length;
  std::string text;
  std::string target;
};
std::vector<InlineLink> inlineLinks(const std::string& line) {
  // The brackets around a target and a quoted title are matched but not captured: ![logo](<a.png>
  // "Logo") gives the text logo and the target a.png.
  static const std::regex kInline(R"re(!?\[([^\]]*)\]\(<?([^)> ]*)>?( +"[^"]*")?\))re");
  std::vector<InlineLink> links;
  for (std::sregex_iterator it(line.begin(), line.end(), kInline), end; it != end; ++it) {
    const std::size_t at = it->position(0);
    if (std::count(line.begin(), line.begin() + at, '`') % 2 == 1) continue;
    links.push_back({at, static_cast<std::size_t>(it->length(0)), it->str(1), it->str(2)});
  }
  return links;
}

// The C.UTF-8 locale's character classes, which know every script; the
// anchors depend on them, so a machine without that locale is an error,
// not a quiet difference.
locale_t utf8Classes() {
  // Made on the first call and kept until the program ends. A failed creation is kept too, so
  // later calls throw again.
  static const locale_t classes = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  if (classes == locale_t{})
    throw std::runtime_error("markdown: no C.UTF-8 locale to class letters");
  return classes;
}

// Turns %XX into the byte it names, so "a%20b" becomes "a b". A % without two hex digits after it
// stays as it is, and so does a "+".
std::string percentDecoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The bound makes sure that both digits exist: for "%41" at 0, 2 < 3 holds. The casts are
    // needed because isxdigit is undefined for negative values, which bytes of UTF-8 have where
    // char is signed.
    if (text[i] == '%' && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      // With the loop's own step this passes all three characters, so a decoded % is not decoded
      // again: "%2541" gives "%41".
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Bytes outside A to Z stay untouched, so UTF-8 text comes through whole and the Japanese words
// can still be found in it.
std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Whether the text holds one of the words, in either case of ASCII letters. The words must be
// given in lower case, since the text alone is lowered.
bool says(const std::string& text, std::initializer_list<const char*> words) {
  const std::string lower = lowerAscii(text);
  return std::any_of(words.begin(), words.end(),
                     [&](const char* word) { return lower.find(word) != std::string::npos; });
}

// The words a package changes where a section moved, each made one.
std::string whereMasked(std::string text) {
  for (const char* word : {"below", "Below", "above", "Above", "下記", "上記", "後述", "前述"}) {
    const std::string w = word;
    // The search resumes where the replacement begins. That ends because "(where)" holds none of
    // the words.
    for (std::size_t at = text.find(w); at != std::string::npos; at = text.find(w, at)) {
      text.replace(at, w.size(), "(where)");
    }
  }
  return text;
}

// The lines of a shipped text as they are compared with the source's: each
// link outside code reduced to its text, with its words of place masked.
std::vector<std::string> comparable(std::string_view text) {
  // "See [the list below](#list)." and "See [the list above](README.md#list)." both become "See
  // the list (where).", so a moved section or a changed target is no difference. Words of place
  // outside a link's text still count, and code lines are compared as they stand.
  std::vector<std::string> lines = linesOf(text);
  const std::vector<bool> code = codeLines(lines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (code[i]) continue;
    const std::vector<InlineLink> links = inlineLinks(lines[i]);
    // From the last link to the first: a replacement changes the line's length, and the offsets of
    // the links before it stay valid.
    for (auto link = links.rbegin(); link != links.rend(); ++link) {
      lines[i].replace(link->at, link->length, whereMasked(link->text));
    }
  }
  return lines;
}

std::string quoted(const std::string& line) { return "\"" + line + "\""; }

// The sections of the lines, from one heading of level 1 or 2 to the next,
// the text before the first counted as one; each without the blank lines
// that end it.
std::vector<std::string> sectionsOf(const std::vector<std::string>& lines) {
  // Indices from 0, hence the - 1 on a heading's line. A heading on the first line gives 0 twice,
  // and the empty section between them is dropped below.
  std::vector<std::size_t> starts = {0};
  for (const Heading& h : headingsOf(lines)) {
    // Deeper headings stay inside their section, and so do the HTML anchors, which headingsOf
    // reports with level 0.
    if (h.level == 1 || h.level == 2) starts.push_back(h.line - 1);
  }
  starts.push_back(lines.size());
  std::vector<std::string> sections;
  for (std::size_t s = 0; s + 1 < starts.size(); ++s) {
    std::size_t end = starts[s + 1];
    while (end > starts[s] && trimmed(lines[end - 1]).empty()) --end;
    if (end == starts[s]) continue;
    std::string section;
    for (std::size_t i = starts[s]; i < end; ++i) section += lines[i] + "\n";
    sections.push_back(section);
  }
  return sections;
}

}  // namespace

// Cuts at "\n" and drops a leading byte-order mark and one "\r" before each line end. A last line
// without an end counts, while an end at the very end opens no further line: "a\n" is one line,
// "a\n\n" two, and empty text none.
std::vector<std::string> linesOf(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string line(text.substr(0, end));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    // A last line without "\n" has end equal to the size, and removing one character more than
    // there are is undefined.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

// One flag for each line, true for the fences too. A block ends at a fence of the character that
// opened it, so ~~~ inside ``` is content, and an unclosed block runs to the end.
std::vector<bool> codeLines(const std::vector<std::string>& lines) {
  std::vector<bool> code;
  std::string fence;
  for (const std::string& line : lines) {
    std::smatch m;
    if (std::regex_search(line, m, kFence)) {
      if (fence.empty()) {
        fence = m.str(1);
      } else if (fence == m.str(1)) {
        fence.clear();
      }
      code.push_back(true);
    } else {
      code.push_back(!fence.empty());
    }
  }
  return code;
}

// Follows the same fence rule as codeLines but keeps the contents: the number of the opening line,
// the info string and the lines between the fences.
std::vector<CodeBlock> blocksOf(const std::vector<std::string>& lines) {
  std::vector<CodeBlock> blocks;
  std::string fence;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    const bool isFence = std::regex_search(lines[i], m, kFence);
    if (fence.empty()) {
      if (!isFence) continue;
      fence = m.str(1);
      std::string info = m.suffix().str();
      // For "````cpp" the pattern leaves "`cpp"; this takes off the remaining fence characters.
      info.erase(0, info.find_first_not_of(fence[0]));
      blocks.push_back({static_cast<int>(i + 1), trimmed(info), {}});
    } else if (isFence && m.str(1) == fence) {
      fence.clear();
    } else {
      // A block is open here, so one has been pushed and back() exists.
      blocks.back().lines.push_back(lines[i]);
    }
  }
  return blocks;
}

std::vector<std::string> codeSpans(const std::vector<std::string>& lines) {
  const std::vector<bool> code = codeLines(lines);
  // The prose is joined into one string so that a span may run over a line end; that line end then
  // becomes a space, as in "b\nc" to "b c".
  std::string prose;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!code[i]) prose += lines[i] + "\n";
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

// The anchor for a heading's text: links shrink to their text, tags go, letters are lowered,
// spaces become hyphens, and other punctuation than - and _ is dropped. "[Setup](a.md) & Use"
// gives "setup--use", with two hyphens because the "&" between the spaces leaves nothing behind.
std::string anchorOf(std::string_view heading) {
  static const std::regex kLink(R"(!?\[([^\]]*)\]\([^)]*\))");
  static const std::regex kTag("<[^>]*>");
  const std::string shown =
      std::regex_replace(std::regex_replace(std::string(heading), kLink, "$1"), kTag, "");
  const locale_t classes = utf8Classes();
  std::string anchor;
  for (std::string_view rest = shown; !rest.empty();) {
    const Decoded d = decodeOne(rest, Surrogates::kRefused);
    rest.remove_prefix(d.length);
    // Bytes that do not decode add nothing to the anchor.
    if (!d.valid) continue;
    const wint_t c = towlower_l(d.codePoint, classes);
    if (c == L' ') {
      anchor += '-';
    } else if (c == L'-' || c == L'_' || iswalnum_l(c, classes)) {
      appendUtf8(static_cast<char32_t>(c), &anchor);
    }
  }
  return anchor;
}

std::vector<Heading> headingsOf(const std::vector<std::string>& lines) {
  // A blank must follow the one to six # signs, so "#tag" is no heading.
  static const std::regex kAtx(R"(^ {0,3}(#{1,6})[ \t]+(.*)$)");
  // A closing run of # goes only after a blank: "Title ##" becomes "Title", but "C#" stays.
  static const std::regex kClosing(R"([ \t]+#+[ \t]*$)");
  static const std::regex kUnderline(R"(^ {0,3}(=+|-+)[ \t]*$)");
  // A line that a list, a quote, a table or a heading starts: a line of -
  // under it is no underline.
  static const std::regex kNoParagraph(R"(^ {0,3}([#>*+|-]|[0-9]+\.))");
  // The raw string needs its own delimiter because the pattern itself holds a parenthesis followed
  // by a quote.
  static const std::regex kMark(R"re(<a\s[^>]*(id|name)="([^"]+)")re");
  const std::vector<bool> code = codeLines(lines);
  std::vector<Heading> headings;
  // How often an anchor has come up so far: the headings "Usage", "Usage", "Usage" get usage,
  // usage-1 and usage-2.
  std::map<std::string, int> seen;
  std::string previous;
  std::size_t previousAt = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Skipping leaves previousAt behind, so text above a code block cannot be joined with an
    // underline below the block.
    if (code[i]) continue;
    const std::string& line = lines[i];
    Heading h{static_cast<int>(i + 1), 0, "", ""};
    std::smatch m;
    if (std::regex_match(line, m, kAtx)) {
      h.level = static_cast<int>(m.length(1));
      h.text = trimmed(std::regex_replace(m.str(2), kClosing, ""));
    } else if (std::regex_match(line, m, kUnderline) && !trimmed(previous).empty() &&
               !std::regex_search(previous, kNoParagraph) && previousAt + 1 == i) {
      h.level = m.str(1)[0] == '=' ? 1 : 2;
      h.text = trimmed(previous);
      // The heading is reported at its text, not at the underline, which is where sectionsOf must
      // cut.
      h.line = static_cast<int>(previousAt + 1);
    }
    if (h.level > 0) {
      const std::string anchor = anchorOf(h.text);
      const int times = seen[anchor]++;
      h.anchor = times == 0 ? anchor : anchor + "-" + std::to_string(times);
      headings.push_back(h);
    }
    // An HTML anchor is a link target as well. It is taken as written, without lowering or
    // numbering, and level 0 tells it from a real heading.
    for (std::sregex_iterator it(line.begin(), line.end(), kMark), end; it != end; ++it) {
      headings.push_back({static_cast<int>(i + 1), 0, "", it->str(2)});
    }
    // Cleared after a heading, so that a line of - below an underlined one is not read as a second
    // underline.
    previous = h.level > 0 ? "" : line;
    previousAt = i;
  }
  return headings;
}

std::vector<Link> linksOf(const std::vector<std::string>& lines) {
  // A definition such as "[label]: target" is reported with its label as the text. Uses of the
  // label elsewhere give no entry of their own.
  static const std::regex kDefinition(R"(^ {0,3}\[([^\]]+)\]:[ \t]*<?([^ \t>]+))");
  const std::vector<bool> code = codeLines(lines);
  std::vector<Link> links;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (code[i]) continue;
    const int n = static_cast<int>(i + 1);
    std::smatch m;
    if (std::regex_search(lines[i], m, kDefinition)) {
      links.push_back({n, m.str(1), m.str(2)});
      continue;
    }
    for (const InlineLink& link : inlineLinks(lines[i]))
      links.push_back({n, link.text, link.target});
  }
  return links;
}

LinkReport checkLinks(const fs::path& root, const std::vector<fs::path>& files) {
  static const std::regex kScheme("^[A-Za-z][A-Za-z0-9+.-]*:");
  // Root, files and targets all go through weakly_canonical, so that links in the file system and
  // ".." are resolved before paths are compared. Unlike canonical, it accepts a path that does not
  // exist.
  const fs::path top = fs::weakly_canonical(root);
  const auto inside = [&](const fs::path& p) {
    const fs::path relative = p.lexically_relative(top);
    // A path outside the root has ".." as its first part, and one with no relative form at all
    // gives an empty path.
    return !relative.empty() && *relative.begin() != "..";
  };
  const auto isMarkdown = [](const fs::path& p) {
    return p.extension() == ".md" || p.extension() == ".markdown";
  };
  const auto read = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Headings by resolved path, so that a file many links point into is parsed once.
  std::map<fs::path, std::vector<Heading>> headingsIn;
  LinkReport report;
  for (const fs::path& named : files) {
    const fs::path file = fs::weakly_canonical(named);
    ++report.files;
    for (const Link& link : linksOf(linesOf(read(file)))) {
      ++report.links;
      const std::string where = file.lexically_relative(top).string() + ":" +
                                std::to_string(link.line) + ": [" + link.text + "](" + link.target +
                                ")";
      const auto problem = [&](const std::string& why) {
        report.problems.push_back(where + ": " + why);
      };
      // Targets such as "mailto:" or "https:" are counted but not followed.
      if (std::regex_search(link.target, kScheme)) {
        ++report.withScheme;
        continue;
      }
      const std::size_t hash = link.target.find('#');
      // Split at the # before decoding, so that an escaped %23 stays part of the file name.
      const std::string path = percentDecoded(link.target.substr(0, hash));
      const std::string anchor =
          hash == std::string::npos ? "" : percentDecoded(link.target.substr(hash + 1));
      // A target that is just "#anchor" has no path and means the file itself.
      fs::path target = file;
      if (!path.empty()) {
        if (path[0] == '/') {
          problem("an absolute path");
          continue;
        }
        // Relative to the folder of the file that holds the link, not to the root.
        target = fs::weakly_canonical(file.parent_path() / path);
        if (!inside(target)) {
          problem("leads out of " + root.string());
          continue;
        }
        if (!fs::exists(target)) {
          problem("there is no " + target.lexically_relative(top).string());
          continue;
        }
      }
      if (hash == std::string::npos) continue;
      const std::string name = target.lexically_relative(top).string();
      if (!isMarkdown(target)) {
        problem("an anchor into " + name + ", which is not Markdown");
        continue;
      }
      if (!headingsIn.count(target)) headingsIn[target] = headingsOf(linesOf(read(target)));
      const std::vector<Heading>& headings = headingsIn[target];
      const auto heading = std::find_if(headings.begin(), headings.end(),
                                        [&](const Heading& h) { return h.anchor == anchor; });
      if (heading == headings.end()) {
        problem(name + " has no heading with the anchor #" + anchor);
      } else if (target == file) {
        if (says(link.text, {"below", "下記", "後述"}) && heading->line < link.line) {
          problem("says below, but its heading is on line " + std::to_string(heading->line) +
                  ", above");
        }
        if (says(link.text, {"above", "上記", "前述"}) && heading->line > link.line) {
          problem("says above, but its heading is on line " + std::to_string(heading->line) +
                  ", below");
        }
      }
    }
  }
  return report;
}

// An empty result means that the texts agree once comparable has reduced them. In order, at most
// the first difference is reported; otherwise sections may be moved freely and all that lack an
// equal are listed.
std::vector<std::string> copyDifferences(std::string_view source, std::string_view shipped,
                                         Copy copy) {
  const std::vector<std::string> from = comparable(source);
  const std::vector<std::string> to = comparable(shipped);
  std::vector<std::string> differences;
  if (copy == Copy::kInOrder) {
    // The form with both ends stops at the shorter text, so either iterator may be at its end and
    // must be tested before it is read.
    const auto [a, b] = std::mismatch(from.begin(), from.end(), to.begin(), to.end());
    if (a == from.end() && b == to.end()) return differences;
    const std::string line = std::to_string(a - from.begin() + 1);
    if (a == from.end()) {
      differences.push_back("line " + line + ": the copy goes on: " + quoted(*b));
    } else if (b == to.end()) {
      differences.push_back("line " + line + ": the copy ends before " + quoted(*a));
    } else {
      differences.push_back("line " + line + ": the source has " + quoted(*a) + ", the copy " +
                            quoted(*b));
    }
    return differences;
  }
  std::vector<std::string> sourceSections = sectionsOf(from);
  std::vector<std::string> copySections = sectionsOf(to);
  // set_difference needs sorted input. It also counts repeats: a section found twice in the source
  // and once in the copy is reported as lacking once.
  std::sort(sourceSections.begin(), sourceSections.end());
  std::sort(copySections.begin(), copySections.end());
  std::vector<std::string> onlySource, onlyCopy;
  std::set_difference(sourceSections.begin(), sourceSections.end(), copySections.begin(),
                      copySections.end(), std::back_inserter(onlySource));
  std::set_difference(copySections.begin(), copySections.end(), sourceSections.begin(),
                      sourceSections.end(), std::back_inserter(onlyCopy));
  // A section is named by its first line. One whose wording changed shows up in both lists, once
  // as lacking and once as added.
  const auto firstLine = [](const std::string& s) { return quoted(s.substr(0, s.find('\n'))); };
  for (const std::string& s : onlySource) {
    differences.push_back("the copy lacks the section " + firstLine(s) + " as the source has it");
  }
  for (const std::string& s : onlyCopy) {
    differences.push_back("the copy has a section " + firstLine(s) + " that the source has not");
  }
  return differences;
}

}  // namespace markdown
