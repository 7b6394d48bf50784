// The file generator: numbered files of pseudo-random bytes with a progress
// line each.
#pragma once

#include <cstdint>
#include <string>

#include "console.h"
#include "outcome.h"
#include "run_log.h"
#include "settings.h"

// Bytes per whole block; each block is filled and written in one piece.
inline constexpr std::int64_t sizePar = 10485760;

// Writes settings.num files of settings.size pseudo-random bytes into
// settings.dir, a progress line each on console and records in log; done
// when every file was written. A file that fails, or a size below 0, is
// reported and the run goes on (failed); an interruption stops it at the
// next safe point (interrupted, with the part-written file), leaving its
// record to the caller.
Outcome brimfold(Console& console, RunLog& log, const Settings& settings);

// The block layout of one file: whole blocks and the size of the last,
// partial one (0 when size is a multiple of sizePar).
struct BlockLayout {
  std::int64_t cnt;
  std::int64_t sizeFrac;
};
BlockLayout blockLayout(std::int64_t size);

// "sample_" followed by number, zero-padded to the width of num's decimal
// text (a minus sign counts).
std::string sampleFileName(std::int64_t number, std::int64_t num);
