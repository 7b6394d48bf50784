// How a run of the generator or of the menu ended: what main needs to end
// the process with the right status, or with the record of an interruption.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A file that an interruption left part-written, under its usual name.
struct UnfinishedFile {
  std::string path;          // as shown and recorded
  std::int64_t written = 0;  // the bytes it holds
  std::int64_t size = 0;     // the bytes it was to hold
};

struct Outcome {
  enum class Ending {
    kAllWritten,   // every file written in full
    kSomeFailed,   // the size was refused, or a file failed (each reported)
    kMenuQuit,     // "q" or the end of the input
    kInterrupted,  // an interruption stopped the run at a safe point
  };
  Ending ending = Ending::kAllWritten;
  // For kInterrupted in the middle of a file: that file. None when the run
  // stopped between files, while waiting, or at a prompt.
  std::optional<UnfinishedFile> unfinished;
};
