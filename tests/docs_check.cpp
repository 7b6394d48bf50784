// The Markdown files a package ships, read as the README tests read the
// docs (tests/markdown.h); scripts/package_contents.sh runs it on each:
//   docs_check links ROOT                every link of every Markdown file
//                                        under ROOT leads inside it
//   docs_check same SOURCE SHIPPED       SHIPPED is SOURCE but for its links
//   docs_check same-sections SOURCE SHIPPED
//                                        the same, its sections in any order
// Status 0 when all holds, 1 when not (each problem on standard error), 2
// when it cannot read what it was given.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "markdown.h"

namespace fs = std::filesystem;

namespace {

bool readFile(const fs::path& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text->assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

int links(const fs::path& root) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (it->is_regular_file() && (p.extension() == ".md" || p.extension() == ".markdown")) {
      files.push_back(p);
    }
  }
  if (ec) {
    std::cerr << "docs_check: " << root.string() << ": " << ec.message() << "\n";
    return 2;
  }
  if (files.empty()) {
    std::cerr << "docs_check: no Markdown file in " << root.string() << "\n";
    return 1;
  }
  std::sort(files.begin(), files.end());
  const markdown::LinkReport report = markdown::checkLinks(root, files);
  for (const std::string& problem : report.problems) std::cerr << "  " << problem << "\n";
  if (!report.problems.empty()) {
    std::cerr << "docs_check: links that lead nowhere in " << root.string() << " (above)\n";
    return 1;
  }
  std::cout << "  links: " << report.files << " Markdown files, " << report.links
            << " links, each leads inside the package";
  if (report.withScheme > 0)
    std::cout << " (" << report.withScheme << " with a scheme, not followed)";
  std::cout << "\n";
  return 0;
}

int same(const fs::path& source, const fs::path& shipped, markdown::Copy copy) {
  std::string from, to;
  for (const auto& [path, text] : {std::pair{source, &from}, std::pair{shipped, &to}}) {
    if (!readFile(path, text)) {
      std::cerr << "docs_check: cannot read " << path.string() << "\n";
      return 2;
    }
  }
  const std::vector<std::string> differences = markdown::copyDifferences(from, to, copy);
  if (differences.empty()) return 0;
  std::cerr << "docs_check: " << shipped.string() << " is not " << source.string()
            << " but for its links:\n";
  for (const std::string& d : differences) std::cerr << "  " << d << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 2 && args[0] == "links") return links(args[1]);
    if (args.size() == 3 && args[0] == "same") {
      return same(args[1], args[2], markdown::Copy::kInOrder);
    }
    if (args.size() == 3 && args[0] == "same-sections") {
      return same(args[1], args[2], markdown::Copy::kSectionsMoved);
    }
  } catch (const std::exception& e) {
    std::cerr << "docs_check: " << e.what() << "\n";
    return 2;
  }
  std::cerr << "usage: docs_check links ROOT\n"
               "       docs_check same SOURCE SHIPPED\n"
               "       docs_check same-sections SOURCE SHIPPED\n";
  return 2;
}
