#include "command_line.h"

#include "text.h"

namespace {

char lower(char c) { return static_cast<char>(c | 0x20); }

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Single underscores only between digits, or between a base prefix and a
// digit; never first, last or doubled.
bool underscoresOk(std::string_view s) {
  char saw = '^';  // '^' start, '0' digit or prefix, '_' underscore, '!' other
  std::size_t i = 0;
  bool hex = false;
  if (s.size() >= 2 && s[0] == '0' &&
      (lower(s[1]) == 'b' || lower(s[1]) == 'o' || lower(s[1]) == 'x')) {
    i = 2;
    saw = '0';
    hex = lower(s[1]) == 'x';
  }
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (isDecimalDigit(c) || (hex && lower(c) >= 'a' && lower(c) <= 'f')) {
      saw = '0';
      continue;
    }
    if (c == '_') {
      if (saw != '0') return false;
      saw = '_';
      continue;
    }
    if (saw == '_') return false;
    saw = '!';
  }
  return saw != '_';
}

enum class UnsignedResult { kOk, kSyntax, kRange };

// Digits are taken from the left; once they overflow 64 bits the answer is
// "out of range", whatever follows.
UnsignedResult parseUnsigned(std::string_view s, std::uint64_t* out) {
  if (s.empty()) return UnsignedResult::kSyntax;
  const std::string_view whole = s;
  unsigned base = 10;
  if (s[0] == '0') {
    if (s.size() >= 3 && lower(s[1]) == 'b') {
      base = 2;
      s.remove_prefix(2);
    } else if (s.size() >= 3 && lower(s[1]) == 'o') {
      base = 8;
      s.remove_prefix(2);
    } else if (s.size() >= 3 && lower(s[1]) == 'x') {
      base = 16;
      s.remove_prefix(2);
    } else {
      base = 8;
      s.remove_prefix(1);
    }
  }
  const std::uint64_t cutoff = UINT64_MAX / base + 1;
  std::uint64_t n = 0;
  bool underscores = false;
  for (const char c : s) {
    unsigned d;
    if (c == '_') {
      underscores = true;
      continue;
    } else if (isDecimalDigit(c)) {
      d = static_cast<unsigned>(c - '0');
    } else if (lower(c) >= 'a' && lower(c) <= 'z') {
      d = static_cast<unsigned>(lower(c) - 'a' + 10);
    } else {
      return UnsignedResult::kSyntax;
    }
    if (d >= base) return UnsignedResult::kSyntax;
    if (n >= cutoff) return UnsignedResult::kRange;
    n *= base;
    const std::uint64_t n1 = n + d;
    if (n1 < n) return UnsignedResult::kRange;
    n = n1;
  }
  if (underscores && !underscoresOk(whole)) return UnsignedResult::kSyntax;
  *out = n;
  return UnsignedResult::kOk;
}

void appendOptionHelp(std::string* out, std::string_view name, std::string_view kind,
                      std::string_view usage, std::string_view defaultPart) {
  *out += "  -";
  *out += name;
  *out += ' ';
  *out += kind;
  *out += "\n    \t";
  *out += usage;
  *out += defaultPart;
  *out += '\n';
}

std::string intDefault(std::int64_t value) {
  return value == 0 ? "" : " (default " + std::to_string(value) + ")";
}

}  // namespace

bool parseIntLiteral(std::string_view text, std::int64_t* value, std::string* why) {
  if (text.empty()) {
    *why = "parse error";
    return false;
  }
  bool negative = false;
  std::string_view digits = text;
  if (digits[0] == '+' || digits[0] == '-') {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  std::uint64_t magnitude = 0;
  const UnsignedResult r = parseUnsigned(digits, &magnitude);
  if (r == UnsignedResult::kSyntax) {
    *why = "parse error";
    return false;
  }
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
  if (r == UnsignedResult::kRange || (!negative && magnitude >= kLimit) ||
      (negative && magnitude > kLimit)) {
    *why = "value out of range";
    return false;
  }
  *value =
      negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

ParseResult parseOptions(const std::vector<std::string>& words, const Settings& defaults) {
  ParseResult result;
  result.settings = defaults;
  auto fail = [&result](std::string message) {
    result.outcome = ParseOutcome::kError;
    result.error = std::move(message);
    return result;
  };
  for (std::size_t i = 0; i < words.size();) {
    const std::string& word = words[i];
    if (word.size() < 2 || word[0] != '-') break;
    std::size_t dashes = 1;
    if (word[1] == '-') {
      dashes = 2;
      if (word.size() == 2) break;  // "--" ends the options
    }
    std::string name = word.substr(dashes);
    if (name.empty() || name[0] == '-' || name[0] == '=') return fail("bad flag syntax: " + word);
    ++i;
    bool hasValue = false;
    std::string value;
    const std::size_t eq = name.find('=', 1);
    if (eq != std::string::npos) {
      value = name.substr(eq + 1);
      hasValue = true;
      name.resize(eq);
    }
    if (name != "d" && name != "n" && name != "s") {
      if (name == "help" || name == "h") {
        result.outcome = ParseOutcome::kHelp;
        return result;
      }
      return fail("flag provided but not defined: -" + name);
    }
    if (!hasValue) {
      if (i == words.size()) return fail("flag needs an argument: -" + name);
      value = words[i++];
    }
    if (name == "d") {
      result.settings.dir = value;
      continue;
    }
    std::int64_t number = 0;
    std::string why;
    if (!parseIntLiteral(value, &number, &why)) {
      // Once per run, on the way out: not worth appending piece by piece.
      // NOLINTNEXTLINE(performance-inefficient-string-concatenation)
      return fail("invalid value " + quoteText(value) + " for flag -" + name + ": " + why);
    }
    (name == "n" ? result.settings.num : result.settings.size) = number;
  }
  return result;
}

std::string helpText(std::string_view programName, const Settings& defaults) {
  std::string text = "Usage of ";
  text += programName;
  text += ":\n";
  appendOptionHelp(&text, "d", "string", "作成先ディレクトリ",
                   defaults.dir.empty() ? "" : " (default " + quoteText(defaults.dir) + ")");
  appendOptionHelp(&text, "n", "int", "ファイルの作成個数", intDefault(defaults.num));
  appendOptionHelp(&text, "s", "int", "ファイルサイズ", intDefault(defaults.size));
  return text;
}
