// The command line: option parsing, the help text and the option errors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings.h"

enum class ParseOutcome {
  kRun,    // the words are valid options (or no options at all)
  kHelp,   // a help request: print the help text, exit status 0
  kError,  // print error, "\n" and the help text, exit status 2
};

struct ParseResult {
  ParseOutcome outcome = ParseOutcome::kRun;
  Settings settings;
  std::string error;  // the message without its line end, for kError
};

// Parses the words after the program's name, starting from the defaults.
ParseResult parseOptions(const std::vector<std::string>& words, const Settings& defaults);

// The help text for the program name as invoked and the defaults.
std::string helpText(std::string_view programName, const Settings& defaults);

// Reads a signed 64-bit integer literal: optional sign, base prefix
// 0x/0o/0b or a leading 0 (octal), single underscores between digits.
// On failure returns false and sets *why to "parse error" or
// "value out of range".
bool parseIntLiteral(std::string_view text, std::int64_t* value, std::string* why);
