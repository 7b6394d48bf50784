#include "command_line.h"

#include <algorithm>
#include <iterator>
#include <variant>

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

using TextSetting = TargetDir Settings::*;
using NumberSetting = std::int64_t Settings::*;

// One option. The kind is the help text's name for its value: a "string" is
// taken as it is, an "int" read by parseIntLiteral. The default the help text
// shows is the defaults' value of the setting, left out while it is empty or
// zero (the rule of Go's flag package, whose texts these are), since the
// defaults are known only at start-up.
struct Option {
  std::string_view name;
  std::string_view kind;
  std::string_view usage;
  std::variant<TextSetting, NumberSetting> setting;
};

constexpr Option kOptions[] = {
    {"d", "string", "作成先ディレクトリ", &Settings::dir},
    {"n", "int", "ファイルの作成個数", &Settings::num},
    {"s", "int", "ファイルサイズ", &Settings::size},
};

constexpr bool kindsMatchSettings() {
  return std::all_of(std::begin(kOptions), std::end(kOptions), [](const Option& o) {
    return std::holds_alternative<TextSetting>(o.setting) == (o.kind == "string");
  });
}
static_assert(kindsMatchSettings(), "an option's kind names the type of its setting");

// Asking for the help text is no error, though no option has these names.
constexpr std::string_view kHelpNames[] = {"h", "help"};

const Option* findOption(std::string_view name) {
  for (const Option& o : kOptions) {
    if (o.name == name) return &o;
  }
  return nullptr;
}

std::string defaultPart(const Option& option, const Settings& defaults) {
  if (const auto* text = std::get_if<TextSetting>(&option.setting)) {
    const std::string& value = (defaults.*(*text)).text();
    return value.empty() ? "" : " (default " + quoteText(value) + ")";
  }
  const std::int64_t value = defaults.*std::get<NumberSetting>(option.setting);
  return value == 0 ? "" : " (default " + std::to_string(value) + ")";
}

void appendOptionHelp(std::string* out, const Option& option, const Settings& defaults) {
  *out += "  -";
  *out += option.name;
  *out += ' ';
  *out += option.kind;
  *out += "\n    \t";
  *out += option.usage;
  *out += defaultPart(option, defaults);
  *out += '\n';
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
    const Option* option = findOption(name);
    if (option == nullptr) {
      if (std::find(std::begin(kHelpNames), std::end(kHelpNames), name) != std::end(kHelpNames)) {
        result.outcome = ParseOutcome::kHelp;
        return result;
      }
      return fail("flag provided but not defined: -" + name);
    }
    if (!hasValue) {
      if (i == words.size()) return fail("flag needs an argument: -" + name);
      value = words[i++];
    }
    if (const auto* text = std::get_if<TextSetting>(&option->setting)) {
      result.settings.*(*text) = value;
      continue;
    }
    std::int64_t number = 0;
    std::string why;
    if (!parseIntLiteral(value, &number, &why)) {
      // Once per run, on the way out: not worth appending piece by piece.
      // NOLINTNEXTLINE(performance-inefficient-string-concatenation)
      return fail("invalid value " + quoteText(value) + " for flag -" + name + ": " + why);
    }
    result.settings.*std::get<NumberSetting>(option->setting) = number;
  }
  return result;
}

std::string helpText(std::string_view programName, const Settings& defaults) {
  std::string text = "Usage of ";
  text += programName;
  text += ":\n";
  for (const Option& option : kOptions) appendOptionHelp(&text, option, defaults);
  return text;
}
