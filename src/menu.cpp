/*
 * Runs a question-and-answer loop over a copy of the settings: each round logs and shows them,
 * reads one line, then changes a field, starts the generator or leaves. The dialogues pass a read
 * that was not done straight up, which ends the loop with that result. A bad number or an
 * out-of-range size is no such failure, so the menu goes on.
 */
#include "menu.h"

#include "digits.h"
#include "file_generator.h"
#include "platform.h"
#include "text.h"

namespace {

struct Unit {
  const char* text;
  int exp;
};
constexpr Unit kUnits[] = {{"B", 0}, {"KB", 1}, {"MB", 2}, {"GB", 3}, {"TB", 4}};

// The match is exact and case-sensitive. Any other text gives 0 and so counts as bytes: "kb" acts
// like "B".
int unitExponent(const std::string& unit) {
  for (const Unit& u : kUnits) {
    if (unit == u.text) return u.exp;
  }
  return 0;
}

void showMenu(Console& console, const Settings& s) {
  // One line of source per line on the screen.
  // clang-format off
  console.printUnbuffered(
      "\n\n----------------------------------------\n"
      "1) 作成先    : " + s.dir.text() + "\n"
      "2) 作成サイズ: " + addComma(s.size) + "\n"
      "3) 作成個数  : " + addComma(s.num) + "\n"
      "\n0) ファイル作成\n"
      "q) Quit\n"
      "----------------------------------------\n"
      "番号を入力してください:");
  // clang-format on
}

// The console, the log and the input of one menu.
struct Dialogue {
  Console& console;
  RunLog& log;
  // Not owned: the reader must outlive the dialogue.
  LineReader* reader;
};

// Shows the prompt and reads the answer.
platform::Result ask(Dialogue d, std::string_view prompt, std::string* line) {
  d.console.printUnbuffered(prompt);
  return readLine(d.reader, line);
}

// The size dialogue; done when every answer it asked for was read.
platform::Result askSize(Dialogue d, std::int64_t* size) {
  std::string unit;
  if (const platform::Result read = ask(d, "容量単位を入力してください [B/KB/MB/GB/TB]:", &unit);
      !read || unit.empty()) {
    // An empty unit returns the done result of the read, so the size stays as it was and no number
    // is asked for.
    return read;
  }
  const int exp = unitExponent(unit);
  std::string typed;
  if (const platform::Result read = ask(d, "サイズを入力してください:", &typed); !read) return read;
  // Unlike an empty unit, an empty answer here is parsed, and gives 0.
  const std::int64_t s = parseMenuNumber(typed);
  std::int64_t coe = 1;
  // At most 1024^4 = 2^40, so the factor itself cannot overflow.
  for (int i = 0; i < exp; ++i) coe *= 1024;
  std::int64_t product;
  const std::string shown = addComma(s) + " x 1024^" + std::to_string(exp);
  // The product goes to a local first, so an overflow leaves *size unchanged. With TB, 8388607
  // still fits, while 8388608 (2^23 x 2^40 = 2^63) does not.
  if (__builtin_mul_overflow(s, coe, &product)) {
    d.console.printUnbuffered(shown + " は範囲外です");
    d.log.writeFailure("size out of range: " + std::to_string(s) + " x 1024^" +
                       std::to_string(exp));
    return {platform::Result::kDone};
  }
  *size = product;
  d.console.printUnbuffered(shown + " = " + addComma(*size));
  return {platform::Result::kDone};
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
  // The digits must reach the end of the text: "12a", a lone "-" and an empty text all give 0.
  if (d.length == 0 || i + d.length != text.size()) return 0;
  const std::uint64_t n = d.value;
  constexpr std::uint64_t kMagnitudeMin = std::uint64_t{1} << 63;
  // 2^63 is caught before the cast, since negating INT64_MIN would overflow;
  // "-9223372036854775808" thus gives INT64_MIN directly.
  if (negative) return n >= kMagnitudeMin ? INT64_MIN : -static_cast<std::int64_t>(n);
  return n >= kMagnitudeMin ? INT64_MAX : static_cast<std::int64_t>(n);
}

Outcome runMenuFrom(Console& console, RunLog& log, LineReader* reader, Settings settings) {
  const Dialogue d{console, log, reader};
  log.write("Start: func runMenu");
  for (;;) {
    log.write(settingsRecord(settings));
    showMenu(console, settings);
    std::string choice;
    platform::Result read = readLine(reader, &choice);
    if (!read) return Outcome{read, {}};
    log.write("Menu Answer = " + choice);
    std::string typed;
    if (choice == "1") {
      if (read = ask(d, "作成先ディレクトリのパスを入力してください:", &typed); !read) {
        return Outcome{read, {}};
      }
      if (!typed.empty()) settings.dir = cleanDir(typed);
    } else if (choice == "2") {
      if (read = askSize(d, &settings.size); !read) return Outcome{read, {}};
    } else if (choice == "3") {
      if (read = ask(d, "作成個数を入力してください:", &typed); !read) return Outcome{read, {}};
      // An empty answer keeps the count, but invalid text such as "abc" sets it to 0.
      if (!typed.empty()) settings.num = parseMenuNumber(typed);
    } else if (choice == "0") {
      Outcome run = brimfold(console, log, settings);
      // Returned whole, so that the part-written file reaches the caller; after any other result
      // the menu is shown again.
      if (run.result.kind == platform::Result::kInterrupted) return run;
    } else if (choice == "q") {
      return Outcome{{platform::Result::kDone}, {}};
    } else if (choice == "d") {
      if (read = ask(d, "Debug:", &typed); !read) return Outcome{read, {}};
      console.printUnbuffered(typed + "\n");
    } else {
      console.printUnbuffered(choice + "\n対応する数字を入力して下さい\n");
      platform::sleepMillis(100);
    }
  }
}

Outcome runMenu(Console& console, RunLog& log, const Settings& settings) {
  LineReader reader;
  // Must be set before the loop starts, as it is where the reader gets its bytes.
  reader.read = platform::readStdin;
  return runMenuFrom(console, log, &reader, settings);
}
