// The interactive menu of a run without arguments: the dialogue.
#pragma once

#include <cstdint>
#include <string_view>

#include "console.h"
#include "line_reader.h"
#include "outcome.h"
#include "run_log.h"
#include "settings.h"

// A typed number: optional sign and ASCII digits. Invalid text gives 0; a
// value beyond 64 bits gives the nearest limit, and so does invalid text
// whose leading digits already exceed 18446744073709551615.
std::int64_t parseMenuNumber(std::string_view text);

// Shows the menu on console, starting from settings, and acts on the
// answers read from reader, with records in log. Returns done at "q",
// failed once the input has ended or cannot be read, and interrupted when
// an interruption came while it waited for an answer or while files were
// written (with the file the generator left part-written, if any). The
// generator's failures are reported by it and leave the menu running.
Outcome runMenuFrom(Console& console, RunLog& log, LineReader* reader, Settings settings);

// The menu on standard input.
Outcome runMenu(Console& console, RunLog& log, const Settings& settings);
