// The file generator: numbered files of pseudo-random bytes with a progress
// line each.
#pragma once

#include <cstdint>
#include <string>

// Bytes per whole block; each block is filled and written in one piece.
inline constexpr std::int64_t sizePar = 10485760;

// Writes num files "sample_<n>" of exactly size pseudo-random bytes into dir,
// with one progress line per file. Failures are reported on the console and
// in the run log, and the run goes on with the next file. Returns false when
// the size was refused or any file could not be created or written in full.
// An interruption ends the process at the next safe point, after a record
// of the file it leaves unfinished and how much of it was written.
bool brimfold(const std::string& dir, std::int64_t size, std::int64_t num);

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
