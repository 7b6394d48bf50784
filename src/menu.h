// The interactive menu of a run without arguments: the dialogue.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "line_reader.h"

// A typed number: optional sign and ASCII digits. Invalid text gives 0; a
// value beyond 64 bits gives the nearest limit, and so does invalid text
// whose leading digits already exceed 18446744073709551615.
std::int64_t parseMenuNumber(std::string_view text);

// Shows the menu and acts on the answers read from reader until "q" or the
// end of input; returns the exit status (1).
int runMenuFrom(LineReader* reader, std::string dir, std::int64_t size, std::int64_t num);

// The menu on standard input.
int runMenu(const std::string& dir, std::int64_t size, std::int64_t num);
