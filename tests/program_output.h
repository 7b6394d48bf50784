// What the program prints and writes to its log, shared by the tests of
// every platform: the fixed console texts, the progress line worked out
// independently of the program, and a parser for log records.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <locale>
#include <map>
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

// The console bytes of a file's progress line, worked out from its size
// alone and in a way of their own: the blocks by adding 10 MiB at a time,
// the counts grouped by the standard library's own digit grouping. The line
// shows "0" first, then for each block the count the file holds once the
// block is written, with the marks " *" (filling), " /" (writing) and two
// blanks (done); the last block is the partial one, shown even when empty.

// The counts the blocks of a file of size bytes show, in order.
inline std::vector<std::int64_t> blockEnds(std::int64_t size) {
  constexpr std::int64_t kBlock = std::int64_t{10} << 20;
  std::vector<std::int64_t> ends;
  for (std::int64_t end = kBlock; end <= size; end += kBlock) ends.push_back(end);
  ends.push_back(size);
  return ends;
}

// n with a comma between groups of three digits, as std::locale groups it.
inline std::string grouped(std::int64_t n) {
  struct Commas : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
  };
  std::ostringstream out;
  out.imbue(std::locale(std::locale::classic(), new Commas));
  out << n;
  return out.str();
}

// The number a grouped text such as "15,000,000" stands for.
inline std::int64_t ungrouped(const std::string& text) {
  std::string digits;
  for (const char c : text) {
    if (c != ',') digits += c;
  }
  return std::stoll(digits);
}

// The console bytes of the line of file name, its total shown as total,
// through the "/" of its block number blocks (counted from 0), or the whole
// line with its line end when blocks is past the last.
inline std::string progressLine(const std::string& name, const std::string& total,
                                std::size_t blocks) {
  const std::vector<std::int64_t> ends = blockEnds(ungrouped(total));
  std::string out = "\r" + name + ": 0 / " + total + " *";
  for (std::size_t i = 0; i < ends.size() && i <= blocks; ++i) {
    const std::string state = "\r" + name + ": " + grouped(ends[i]) + " / " + total;
    out += state + " *" + state + " /";
    if (i < blocks) out += state + "  ";
  }
  if (blocks >= ends.size()) out += "\n";
  return out;
}

// The grouped counts that the blocks of a file of total bytes show.
inline std::vector<std::string> shownCounts(const std::string& total) {
  std::vector<std::string> counts;
  for (const std::int64_t end : blockEnds(ungrouped(total))) counts.push_back(grouped(end));
  return counts;
}

// The console bytes of file name written in full, its total shown as total
// ("15,000,000").
inline std::string progress(const std::string& name, const std::string& total) {
  return progressLine(name, total, std::string::npos);
}

// The same, for a test that lists the counts its blocks show: they must be
// those of a file of total bytes.
inline std::string progress(const std::string& name, const std::string& total,
                            const std::vector<std::string>& shown) {
  EXPECT_EQ(shown, shownCounts(total)) << "the blocks of a file of " << total << " bytes";
  return progress(name, total);
}

// The console bytes of file name whose write fails in the block that shows
// failedAt, after the blocks that show written went out, then the failure
// line for path. written and failedAt must be counts of a file of total
// bytes, in order.
inline std::string failedProgress(const std::string& name, const std::string& total,
                                  const std::vector<std::string>& written,
                                  const std::string& failedAt, const std::string& path) {
  std::vector<std::string> listed = written;
  listed.push_back(failedAt);
  std::vector<std::string> counts = shownCounts(total);
  counts.resize(std::min(counts.size(), listed.size()));
  EXPECT_EQ(listed, counts) << "the blocks of a file of " << total << " bytes";
  return progressLine(name, total, written.size()) + "\n'" + path +
         "' への書き込みに失敗しました\n";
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
