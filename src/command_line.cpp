#include "command_line.h"

#include "digits.h"
#include "text.h"

namespace {

char lower(char c) { return static_cast<char>(c | 0x20); }

enum class UnsignedResult { kOk, kSyntax, kRange };

// A magnitude: a base prefix 0b/0o/0x (digits must follow) or a leading 0
// (octal), then digits with single underscores between them; an underscore
// may also follow the prefix, never come first, last or doubled. Digits are
// taken from the left; once they overflow 64 bits the answer is "out of
// range", whatever follows.
UnsignedResult parseUnsigned(std::string_view s, std::uint64_t* out) {
  if (s.empty()) return UnsignedResult::kSyntax;
  unsigned base = 10;
  std::size_t prefix = 0;
  if (s[0] == '0') {
    base = 8;
    prefix = 1;
    if (s.size() >= 3) {
      const char mark = lower(s[1]);
      if (mark == 'b' || mark == 'o' || mark == 'x') {
        base = mark == 'b' ? 2 : mark == 'o' ? 8 : 16;
        prefix = 2;
      }
    }
  }
  s.remove_prefix(prefix);
  const Digits d = readDigits(s, base, true);
  if (d.overflow) return UnsignedResult::kRange;
  if (d.length != s.size()) return UnsignedResult::kSyntax;
  if (s.find('_') != std::string_view::npos &&
      ((prefix == 0 && s.front() == '_') || s.back() == '_' ||
       s.find("__") != std::string_view::npos)) {
    return UnsignedResult::kSyntax;
  }
  *out = d.value;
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
