// parseOptions, parseIntLiteral and helpText on any words.
//
// Input: words separated by NUL bytes. The first is the program's name, the
// second the default directory; the rest are parsed as the command line.
#include <cstdint>
#include <string>
#include <vector>

#include "command_line.h"
#include "fuzz_util.h"
#include "text.h"

namespace {

using fuzzutil::shown;

std::string joined(const std::vector<std::string>& words) {
  std::string all;
  for (const std::string& w : words) all += "[" + shown(w) + "] ";
  return all;
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The help text names the program as given; everything after that line is
// valid UTF-8 with no raw control character other than line ends and tabs.
void checkHelp(const std::string& program, const Settings& defaults) {
  const std::string text = helpText(program, defaults);
  const std::string head = "Usage of " + program + ":\n";
  FUZZ_CHECK(startsWith(text, head), shown(text));
  FUZZ_CHECK(fuzzutil::noRawControls(std::string_view(text).substr(head.size()), U"\n\t"),
             shown(text));
  FUZZ_CHECK(text.back() == '\n', shown(text));
}

bool anyWordIs(const std::vector<std::string>& words, std::string_view w) {
  for (const std::string& word : words) {
    if (word == w) return true;
  }
  return false;
}

// An error message is one of the known forms, and names a word or a value
// that was really given.
void checkError(const std::vector<std::string>& words, const std::string& error) {
  const std::string seen = joined(words) + "-> " + shown(error);
  constexpr std::string_view kBadSyntax = "bad flag syntax: ";
  constexpr std::string_view kUndefined = "flag provided but not defined: -";
  constexpr std::string_view kNeedsArgument = "flag needs an argument: -";
  constexpr std::string_view kInvalid = "invalid value ";
  if (startsWith(error, kBadSyntax)) {
    const std::string word = error.substr(kBadSyntax.size());
    FUZZ_CHECK(anyWordIs(words, word), seen);
    FUZZ_CHECK(startsWith(word, "---") || startsWith(word, "-=") || startsWith(word, "--="), seen);
  } else if (startsWith(error, kUndefined)) {
    const std::string name = error.substr(kUndefined.size());
    FUZZ_CHECK(
        !name.empty() && name != "d" && name != "n" && name != "s" && name != "h" && name != "help",
        seen);
    FUZZ_CHECK(name.find('=') == std::string::npos, seen);
    bool given = false;
    for (const std::string& w : words) {
      for (const std::string& dashes : {"-", "--"}) {
        given = given || w == dashes + name || startsWith(w, dashes + name + "=");
      }
    }
    FUZZ_CHECK(given, seen);
  } else if (startsWith(error, kNeedsArgument)) {
    const std::string name = error.substr(kNeedsArgument.size());
    FUZZ_CHECK(name == "d" || name == "n" || name == "s", seen);
    FUZZ_CHECK(words.back() == "-" + name || words.back() == "--" + name, seen);
  } else {
    // invalid value "<quoted>" for flag -n: parse error
    FUZZ_CHECK(startsWith(error, kInvalid), seen);
    FUZZ_CHECK(error.find('\n') == std::string::npos, seen);
    const std::size_t forFlag = error.rfind(" for flag -");
    FUZZ_CHECK(forFlag != std::string::npos && forFlag > kInvalid.size(), seen);
    const std::string tail = error.substr(forFlag);
    const std::string why = tail.substr(std::string_view(" for flag -n: ").size());
    FUZZ_CHECK(startsWith(tail, " for flag -n: ") || startsWith(tail, " for flag -s: "), seen);
    FUZZ_CHECK(why == "parse error" || why == "value out of range", seen);
    const std::string quoted = error.substr(kInvalid.size(), forFlag - kInvalid.size());
    FUZZ_CHECK(fuzzutil::noRawControls(quoted), seen);
    std::string value;
    FUZZ_CHECK(fuzzutil::unquote(quoted, &value), seen);
    // The value shown is one that was given and that really fails that way.
    std::int64_t number = 0;
    std::string realWhy;
    FUZZ_CHECK(!parseIntLiteral(value, &number, &realWhy) && realWhy == why, seen);
    bool given = false;
    for (const std::string& w : words) {
      given = given || w == value || (w.size() > value.size() && w.ends_with("=" + value));
    }
    FUZZ_CHECK(given, seen);
  }
}

// Accepted numbers read back from their decimal text, and the settings
// written out as options parse to the same settings.
void checkRun(const Settings& settings) {
  for (const std::int64_t v : {settings.num, settings.size}) {
    std::int64_t back = 0;
    std::string why;
    FUZZ_CHECK(parseIntLiteral(std::to_string(v), &back, &why) && back == v, std::to_string(v));
  }
  const ParseResult again =
      parseOptions({"-d=" + settings.dir.text(), "--n", std::to_string(settings.num),
                    "-s=" + std::to_string(settings.size)},
                   Settings{"elsewhere", 1, 2});
  const std::string seen = shown(settings.dir.text()) + " " + std::to_string(settings.num) + " " +
                           std::to_string(settings.size);
  FUZZ_CHECK(again.outcome == ParseOutcome::kRun, seen);
  FUZZ_CHECK(again.settings.dir.text() == settings.dir.text(), seen);
  FUZZ_CHECK(again.settings.num == settings.num && again.settings.size == settings.size, seen);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words(1);
  for (const char c : fuzzutil::asText(data, size)) {
    if (c == '\0') {
      words.emplace_back();
    } else {
      words.back() += c;
    }
  }
  const std::string program = words[0];
  Settings defaults;
  if (words.size() > 1) defaults.dir = words[1];
  words.erase(words.begin(), words.begin() + std::min<std::size_t>(words.size(), 2));

  checkHelp(program, defaults);
  const ParseResult r = parseOptions(words, defaults);
  switch (r.outcome) {
    case ParseOutcome::kRun:
      FUZZ_CHECK(r.error.empty(), r.error);
      checkRun(r.settings);
      checkHelp(program, r.settings);
      break;
    case ParseOutcome::kHelp: FUZZ_CHECK(r.error.empty(), r.error); break;
    case ParseOutcome::kError:
      FUZZ_CHECK(!words.empty(), shown(r.error));
      checkError(words, r.error);
      break;
  }
  return 0;
}
