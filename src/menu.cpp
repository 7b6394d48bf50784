#include "menu.h"

#include "digits.h"
#include "exit_status.h"
#include "file_generator.h"
#include "platform.h"
#include "run_log.h"
#include "text.h"

namespace {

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
  runConsole().printNow(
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

// Reads an answer; false when the input ended. An interruption while the
// menu waits ends the program, with its record.
bool answer(LineReader* reader, std::string* line) {
  if (readLine(reader, line)) return true;
  if (platform::interruption() != nullptr) endInterrupted("");
  return false;
}

// Shows the prompt and reads the answer; false when the input ended.
bool ask(LineReader* reader, std::string_view prompt, std::string* line) {
  runConsole().printNow(prompt);
  return answer(reader, line);
}

// The size dialogue; false when the input ended.
bool askSize(LineReader* reader, std::int64_t* size) {
  std::string unit;
  if (!ask(reader, "容量単位を入力してください [B/KB/MB/GB/TB]:", &unit)) return false;
  if (unit.empty()) return true;
  const int exp = unitExponent(unit);
  std::string typed;
  if (!ask(reader, "サイズを入力してください:", &typed)) return false;
  const std::int64_t s = parseMenuNumber(typed);
  std::int64_t coe = 1;
  for (int i = 0; i < exp; ++i) coe *= 1024;
  std::int64_t product;
  const std::string shown = addComma(s) + " x 1024^" + std::to_string(exp);
  if (__builtin_mul_overflow(s, coe, &product)) {
    runConsole().printNow(shown + " は範囲外です");
    logFailure("size out of range: " + std::to_string(s) + " x 1024^" + std::to_string(exp));
    return true;
  }
  *size = product;
  runConsole().printNow(shown + " = " + addComma(*size));
  return true;
}

}  // namespace

std::int64_t parseMenuNumber(std::string_view text) {
  bool negative = false;
  std::size_t i = 0;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    i = 1;
  }
  const std::int64_t limit = negative ? INT64_MIN : INT64_MAX;
  const Digits d = readDigits(text.substr(i), 10, false);
  if (d.overflow) return limit;  // beyond 64 bits, whatever follows
  if (d.length == 0 || i + d.length != text.size()) return 0;
  const std::uint64_t n = d.value;
  constexpr std::uint64_t kMagnitudeMin = std::uint64_t{1} << 63;
  if (negative) return n >= kMagnitudeMin ? INT64_MIN : -static_cast<std::int64_t>(n);
  return n >= kMagnitudeMin ? INT64_MAX : static_cast<std::int64_t>(n);
}

int runMenuFrom(LineReader* reader, std::string dir, std::int64_t size, std::int64_t num) {
  writeRecord("Start: func runMenu");
  for (;;) {
    writeRecord("dir=" + dir + ", size=" + std::to_string(size) + ", num=" + std::to_string(num));
    showMenu(dir, size, num);
    std::string choice;
    if (!answer(reader, &choice)) return kExitFailed;
    writeRecord("Menu Answer = " + choice);
    std::string typed;
    if (choice == "1") {
      if (!ask(reader, "作成先ディレクトリのパスを入力してください:", &typed)) return kExitFailed;
      if (!typed.empty()) dir = cleanDir(typed);
    } else if (choice == "2") {
      if (!askSize(reader, &size)) return kExitFailed;
    } else if (choice == "3") {
      if (!ask(reader, "作成個数を入力してください:", &typed)) return kExitFailed;
      if (!typed.empty()) num = parseMenuNumber(typed);
    } else if (choice == "0") {
      brimfold(dir, size, num);
    } else if (choice == "q") {
      return kExitFailed;
    } else if (choice == "d") {
      if (!ask(reader, "Debug:", &typed)) return kExitFailed;
      runConsole().printNow(typed + "\n");
    } else {
      runConsole().printNow(choice + "\n対応する数字を入力して下さい\n");
      platform::sleepMillis(100);
    }
  }
}

int runMenu(const std::string& dir, std::int64_t size, std::int64_t num) {
  LineReader reader;
  reader.read = platform::readStdin;
  return runMenuFrom(&reader, dir, size, num);
}
