#include "menu.h"

#include <algorithm>

#include "console.h"
#include "exit_status.h"
#include "file_generator.h"
#include "platform.h"
#include "run_log.h"
#include "text.h"

namespace {

constexpr std::size_t kReadChunk = 65536;

struct Unit {
  const char* text;
  int exp;
};
constexpr Unit kUnits[] = {{"B", 0}, {"KB", 1}, {"MB", 2}, {"GB", 3}, {"TB", 4}};

int unitExponent(const std::string& unit) {
  for (const Unit& u : kUnits) {
    if (unit == u.text) return u.exp;
  }
  return 0;
}

void showMenu(const std::string& dir, std::int64_t size, std::int64_t num) {
  // One line of source per line on the screen.
  // clang-format off
  printNow(
      "\n\n----------------------------------------\n"
      "1) 作成先    : " + dir + "\n"
      "2) 作成サイズ: " + addComma(size) + "\n"
      "3) 作成個数  : " + addComma(num) + "\n"
      "\n0) ファイル作成\n"
      "q) Quit\n"
      "----------------------------------------\n"
      "番号を入力してください:");
  // clang-format on
}

// The size dialogue; false when the input ended.
bool askSize(LineReader* reader, std::int64_t* size) {
  printNow("容量単位を入力してください [B/KB/MB/GB/TB]:");
  std::string unit;
  if (!readLine(reader, &unit)) return false;
  if (unit.empty()) return true;
  const int exp = unitExponent(unit);
  printNow("サイズを入力してください:");
  std::string typed;
  if (!readLine(reader, &typed)) return false;
  const std::int64_t s = parseMenuNumber(typed);
  std::int64_t coe = 1;
  for (int i = 0; i < exp; ++i) coe *= 1024;
  std::int64_t product;
  const std::string shown = addComma(s) + " x 1024^" + std::to_string(exp);
  if (__builtin_mul_overflow(s, coe, &product)) {
    printNow(shown + " は範囲外です");
    logFailure("size out of range: " + std::to_string(s) + " x 1024^" + std::to_string(exp));
    return true;
  }
  *size = product;
  printNow(shown + " = " + addComma(*size));
  return true;
}

}  // namespace

bool readLine(LineReader* reader, std::string* line) {
  std::string& pending = reader->pending;
  // Reads one more chunk after what is pending; false once the source ended.
  const auto readMore = [reader, &pending]() {
    if (reader->ended) return false;
    // Handed-out bytes go only now, once per chunk rather than per line.
    pending.erase(0, reader->start);
    reader->start = 0;
    char chunk[kReadChunk];
    const std::ptrdiff_t got = reader->read(chunk, sizeof chunk);
    if (got <= 0) {
      reader->ended = true;
      return false;
    }
    pending.append(chunk, static_cast<std::size_t>(got));
    return true;
  };

  if (!reader->bomChecked) {
    static constexpr std::string_view kBom = "\xEF\xBB\xBF";
    while (pending.size() < kBom.size() && kBom.starts_with(pending) && readMore()) {
    }
    if (std::string_view(pending).starts_with(kBom)) reader->start = kBom.size();
    reader->bomChecked = true;
  }

  // Bytes of this line already searched for its end; counted from its start,
  // which readMore may move to the front.
  std::size_t scanned = 0;
  for (;;) {
    const std::size_t end = pending.find('\n', reader->start + scanned);
    if (end != std::string::npos) {
      std::size_t cut = end;
      if (cut > reader->start && pending[cut - 1] == '\r') --cut;
      line->assign(pending, reader->start, std::min(cut - reader->start, kMaxLine));
      reader->start = end + 1;
      return true;
    }
    // Past this, even a "\r\n" to come leaves more than kMaxLine bytes.
    if (pending.size() - reader->start > kMaxLine + 1) {
      line->assign(pending, reader->start, kMaxLine);
      // Drop the rest of the line, a chunk at a time.
      pending.clear();
      reader->start = 0;
      for (;;) {
        if (!readMore()) return true;
        const std::size_t lineEnd = pending.find('\n');
        if (lineEnd != std::string::npos) {
          reader->start = lineEnd + 1;
          return true;
        }
        pending.clear();
      }
    }
    scanned = pending.size() - reader->start;
    if (!readMore()) break;
  }
  if (reader->start == pending.size()) return false;
  // The last line of the input, without a line end.
  std::size_t cut = pending.size();
  if (pending[cut - 1] == '\r') --cut;
  line->assign(pending, reader->start, std::min(cut - reader->start, kMaxLine));
  reader->start = pending.size();
  return true;
}

std::int64_t parseMenuNumber(std::string_view text) {
  bool negative = false;
  std::size_t i = 0;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    i = 1;
  }
  const std::int64_t limit = negative ? INT64_MIN : INT64_MAX;
  std::uint64_t n = 0;
  std::size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    const unsigned d = static_cast<unsigned>(text[i] - '0');
    if (n > (UINT64_MAX - d) / 10) return limit;  // beyond 64 bits, whatever follows
    n = n * 10 + d;
  }
  if (digits == 0 || i != text.size()) return 0;
  constexpr std::uint64_t kMagnitudeMin = std::uint64_t{1} << 63;
  if (negative) return n >= kMagnitudeMin ? INT64_MIN : -static_cast<std::int64_t>(n);
  return n >= kMagnitudeMin ? INT64_MAX : static_cast<std::int64_t>(n);
}

int runMenuFrom(LineReader* reader, std::string dir, std::int64_t size, std::int64_t num) {
  writeRecord("Start: func runMenu");
  for (;;) {
    writeRecord("dir=" + dir + ", size=" + std::to_string(size) + ", num=" + std::to_string(num));
    showMenu(dir, size, num);
    std::string answer;
    if (!readLine(reader, &answer)) return kExitFailed;
    writeRecord("Menu Answer = " + answer);
    std::string typed;
    if (answer == "1") {
      printNow("作成先ディレクトリのパスを入力してください:");
      if (!readLine(reader, &typed)) return kExitFailed;
      if (!typed.empty()) dir = cleanDir(typed);
    } else if (answer == "2") {
      if (!askSize(reader, &size)) return kExitFailed;
    } else if (answer == "3") {
      printNow("作成個数を入力してください:");
      if (!readLine(reader, &typed)) return kExitFailed;
      if (!typed.empty()) num = parseMenuNumber(typed);
    } else if (answer == "0") {
      brimfold(dir, size, num);
    } else if (answer == "q") {
      return kExitFailed;
    } else if (answer == "d") {
      printNow("Debug:");
      if (!readLine(reader, &typed)) return kExitFailed;
      printNow(typed + "\n");
    } else {
      printNow(answer + "\n対応する数字を入力して下さい\n");
      platform::sleepMillis(100);
    }
  }
}

int runMenu(const std::string& dir, std::int64_t size, std::int64_t num) {
  LineReader reader;
  reader.read = platform::readStdin;
  return runMenuFrom(&reader, dir, size, num);
}
