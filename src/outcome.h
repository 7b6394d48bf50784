// How a run of the generator or of the menu ended: what main needs to end
// the process with the right status, or with the record of an interruption.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform.h"

// A file that an interruption left part-written, under its usual name.
struct UnfinishedFile {
  std::string path;          // as shown and recorded
  std::int64_t written = 0;  // the bytes it holds
  std::int64_t size = 0;     // the bytes it was to hold
};

struct Outcome {
  // The generator is done once every file is written in full, and failed
  // when the size was refused or a file failed (each reported). The menu is
  // done at "q", and failed once its input has ended or cannot be read.
  // Either is interrupted when an interruption stopped it at a safe point.
  platform::Result result{platform::Result::kDone};
  // Interrupted in the middle of a file: that file. None when the run
  // stopped between files, while waiting, or at a prompt.
  std::optional<UnfinishedFile> unfinished;
};
