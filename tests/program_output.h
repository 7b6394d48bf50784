// What the program prints and writes to its log, shared by the end-to-end
// tests on Linux and under Wine: the fixed console texts and a parser for
// log records.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "test_util.h"

namespace testutil {

inline const std::string kNote =
    "Note: 末尾が'*'の時はランダムデータを作成しています。"
    "末尾が'/'の時はデータをファイルに書き込んでいます\n";

struct Record {
  std::string file;
  int line;
  std::string message;
  std::string time;  // "YYYY/MM/DD HH:MM:SS.uuuuuu", local time
};

// Splits a log into records, checking each header and that its file:line
// names a line of our source.
inline std::vector<Record> parseRecords(const std::string& text) {
  static const std::regex kHeader(
      R"(^(\d{4})/(\d{2})/(\d{2}) (\d{2}):(\d{2}):(\d{2})\.(\d{6}) ([^ :/]+):([1-9][0-9]*): (.*)$)");
  std::vector<Record> records;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    EXPECT_NE(end, std::string::npos) << "record without line end: " << text.substr(start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    std::smatch m;
    if (!std::regex_match(line, m, kHeader)) {
      ADD_FAILURE() << "bad record: " << line;
      continue;
    }
    EXPECT_GE(std::stoi(m[2]), 1);
    EXPECT_LE(std::stoi(m[2]), 12);
    EXPECT_LE(std::stoi(m[4]), 23);
    Record r{m[8], std::stoi(m[9]), m[10], line.substr(0, 26)};
    std::istringstream source(readFile(fs::path(BRIMFOLD_SOURCE_DIR) / "src" / r.file));
    std::string sourceLine;
    int lines = 0;
    while (lines < r.line && std::getline(source, sourceLine)) ++lines;
    EXPECT_EQ(lines, r.line) << r.file << ":" << r.line << " names no line of the source";
    records.push_back(r);
  }
  return records;
}

// The messages that begin with one of the prefixes, in the order written.
// Tests find records by what they say, so that a new record elsewhere
// does not move the ones a test is about.
inline std::vector<std::string> startingWith(const std::vector<std::string>& messages,
                                             std::initializer_list<std::string_view> prefixes) {
  std::vector<std::string> found;
  for (const std::string& m : messages) {
    for (const std::string_view prefix : prefixes) {
      if (std::string_view(m).starts_with(prefix)) {
        found.push_back(m);
        break;
      }
    }
  }
  return found;
}

inline bool hasMessage(const std::vector<std::string>& messages, const std::string& message) {
  return std::find(messages.begin(), messages.end(), message) != messages.end();
}

// "sample_" and number zero-padded to width digits.
inline std::string sampleName(int number, int width) {
  std::string digits = std::to_string(number);
  if (digits.size() < static_cast<std::size_t>(width)) {
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  }
  return "sample_" + digits;
}

// The console bytes of one file written in full: the start, then for each
// block the count it shows with "*" (filling), "/" (writing) and two blanks
// (done), the last print ending the line. One block showing the total
// unless shown says otherwise.
inline std::string progress(const std::string& name, const std::string& total,
                            std::vector<std::string> shown = {}) {
  if (shown.empty()) shown.push_back(total);
  const std::string head = "\r" + name + ": ";
  std::string out = head + "0 / " + total + " *";
  for (const std::string& s : shown) {
    out += head + s + " / " + total + " *" + head + s + " / " + total + " /" + head + s + " / " +
           total + "  ";
  }
  return out + "\n";
}

// The console bytes of a file whose write fails in the block that shows
// failedAt, after the blocks in written went out.
inline std::string failedProgress(const std::string& name, const std::string& total,
                                  const std::vector<std::string>& written,
                                  const std::string& failedAt, const std::string& path) {
  const std::string head = "\r" + name + ": ";
  std::string out = head + "0 / " + total + " *";
  for (const std::string& s : written) {
    out += head + s + " / " + total + " *" + head + s + " / " + total + " /" + head + s + " / " +
           total + "  ";
  }
  return out + head + failedAt + " / " + total + " *" + head + failedAt + " / " + total + " /" +
         "\n'" + path + "' への書き込みに失敗しました\n";
}

// Two files of 2,000,000 bytes on a file system of 1 MiB (SmallTmpfs): the
// first fills it, neither is written in full.
inline std::string fullDiskProgress(const std::string& dir) {
  return failedProgress("sample_1", "2,000,000", {}, "2,000,000", dir + "/sample_1") +
         failedProgress("sample_2", "2,000,000", {}, "2,000,000", dir + "/sample_2");
}

inline std::vector<std::string> messagesOf(const std::vector<Record>& records) {
  std::vector<std::string> messages;
  for (const Record& r : records) messages.push_back(r.message);
  return messages;
}

// "file: message" for checking where each record came from.
inline std::vector<std::string> sourcedMessages(const std::vector<Record>& records) {
  std::vector<std::string> out;
  for (const Record& r : records) out.push_back(r.file + ": " + r.message);
  return out;
}

inline std::string menuText(const std::string& dir, const std::string& size,
                            const std::string& num) {
  return "\n\n----------------------------------------\n"
         "1) 作成先    : " +
         dir +
         "\n"
         "2) 作成サイズ: " +
         size +
         "\n"
         "3) 作成個数  : " +
         num +
         "\n"
         "\n0) ファイル作成\n"
         "q) Quit\n"
         "----------------------------------------\n"
         "番号を入力してください:";
}

inline std::string helpFor(const std::string& program, const std::string& dir) {
  return "Usage of " + program +
         ":\n"
         "  -d string\n    \t作成先ディレクトリ (default \"" +
         dir +
         "\")\n"
         "  -n int\n    \tファイルの作成個数 (default 10)\n"
         "  -s int\n    \tファイルサイズ (default 10485760)\n";
}

}  // namespace testutil
