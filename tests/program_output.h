// What the program prints and writes to its log, shared by the tests of
// every platform: the fixed console texts and a parser for log records.
// The progress lines are not worked out here: each test writes out the
// bytes it expects.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "test_util.h"

namespace testutil {

inline const std::string kNote =
    "Note: 末尾が'*'の時はランダムデータを作成しています。"
    "末尾が'/'の時はデータをファイルに書き込んでいます\n";

// The line a run prints when another run holds what it writes into: the
// folder, or in a folder locked file by file the file.
inline std::string waitingLine(const std::string& what) {
  return "'" + what + "' には別の brimfold が書き込み中です。終わるまで待ちます\n";
}

struct Record {
  std::string file;
  int line;
  std::string message;
  std::string time;  // "YYYY/MM/DD HH:MM:SS.uuuuuu", local time
};

// How many lines a file of src/ has; 0 when there is no such file.
inline int sourceLines(const std::string& file) {
  static std::map<std::string, int> counted;
  const auto known = counted.find(file);
  if (known != counted.end()) return known->second;
  const std::string text = readFile(fs::path(BRIMFOLD_SOURCE_DIR) / "src" / file);
  int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  if (!text.empty() && text.back() != '\n') ++lines;
  counted.emplace(file, lines);
  return lines;
}

// Splits a log into records, checking each header and that its file:line
// names a line of one of our sources.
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
    EXPECT_LE(r.line, sourceLines(r.file)) << r.file << ":" << r.line << " names no line of ours";
    records.push_back(r);
  }
  return records;
}

inline const std::string& textOf(const std::string& message) { return message; }
inline const std::string& textOf(const Record& record) { return record.message; }

// The messages, or the records, that begin with one of the prefixes, in the
// order written. Tests find records by what they say, so that a new record
// elsewhere does not move the ones a test is about.
template <typename Item>
std::vector<Item> startingWith(const std::vector<Item>& items,
                               std::initializer_list<std::string_view> prefixes) {
  std::vector<Item> found;
  for (const Item& item : items) {
    for (const std::string_view prefix : prefixes) {
      if (std::string_view(textOf(item)).starts_with(prefix)) {
        found.push_back(item);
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

// Links to /dev/null in folder (made when missing), named as a run of count
// files names them: the run writes through them, however large, without
// filling a disk.
inline void linkSamplesToNull(const fs::path& folder, int count) {
  fs::create_directories(folder);
  const int width = static_cast<int>(std::to_string(count).size());
  for (int i = 1; i <= count; ++i) fs::create_symlink("/dev/null", folder / sampleName(i, width));
}

// Whether bytes the program wrote as data hold no console line and no
// record, as random data does but for a chance of once in 2^40 tries.
inline bool looksRandom(const std::string& bytes) {
  return bytes.find("sample_") == std::string::npos && bytes.find(".cpp:") == std::string::npos;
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
