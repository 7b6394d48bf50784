// The generator's console: the Note line, one progress line per file, and
// the lines that tell of a file that failed or of another run to wait for
// (after ninja's Status). The generator says what happens; this says it.
#pragma once

#include <cstdint>
#include <string>

#include "console.h"

class ProgressPrinter {
 public:
  explicit ProgressPrinter(Console& console) : console_(console) {}

  // The Note line that says what the marks at the end of a line mean.
  void runStarts();

  // A file's line begins: "\r<name>: 0 / <total> *". total is the file's
  // size, grouped (the generator's sizeCommma); both are kept by reference
  // until the file is done or failed.
  void fileStarts(const std::string& fileName, const std::string& total);

  // A block is being filled: after it the file will hold reached bytes
  // (size, for the file's last block), and the block holds bytes; a block
  // large enough to take a while shows on the console before it starts.
  void blockFilling(std::int64_t reached, bool lastBlock, std::int64_t bytes);
  // The block just filled is being written.
  void blockWriting(std::int64_t bytes);
  // The block is written; the file's last one ends its line.
  void blockDone();

  // A file that could not be created, or written in full (its line, when
  // one is open, ended first), or closed.
  void createFailed(const std::string& path);
  void writeFailed(const std::string& path);
  void closeFailed(const std::string& path);

  // Another run holds the lock of what (a folder, or a file of a folder
  // locked file by file); this run waits for it.
  void waiting(const std::string& what);

  // The run stops here (an interruption): a line that is open is ended.
  void stopping();

 private:
  // One print of the line before work on bytes bytes; the mark tells what
  // is going on: "*" making random data, "/" writing it, " " done with the
  // block.
  void show(const char* tail, std::int64_t bytes = 0);

  Console& console_;
  const std::string* fileName_ = nullptr;
  const std::string* total_ = nullptr;
  std::string shown_;  // the count of the block under way, grouped
  std::string line_;   // one print, reused: with many small files, building
                       // it anew each time shows
  bool lastBlock_ = false;
  bool lineOpen_ = false;
};
