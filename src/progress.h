// The generator's console: the Note line, one progress line per file, and
// the lines that tell of a file that failed or of another run to wait for
// (after ninja's Status). The generator says what happens; this says it,
// and decides when the console writes it out. On a terminal narrower than
// a progress line, each rewrite of the line is cut to the terminal's width
// (after ninja's LinePrinter), so that it stays on its row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console.h"

class ProgressPrinter {
 public:
  // Tells on console of a run of files of size bytes each; on a terminal,
  // asks its width first.
  ProgressPrinter(Console& console, std::int64_t size);

  // A size below 0, which the run refuses: said at once.
  void sizeRefused();

  // The Note line that says what the marks at the end of a line mean.
  void runStarts();

  // A file's line begins: "\r<name>: 0 / <size, grouped> *".
  void fileStarts(std::string_view fileName);

  // A block is being filled: after it the file will hold reached bytes
  // (the size, for the file's last block), and the block holds bytes; a
  // block large enough to take a while shows on the console before it
  // starts.
  void blockFilling(std::int64_t reached, bool lastBlock, std::int64_t bytes);
  // The block just filled, of bytes bytes, is being written; shown before
  // the write starts when it is large enough to take a while.
  void blockWriting(std::int64_t bytes);
  // The block is written; the file's last one ends its line.
  void blockDone();

  // A file that could not be created, or written in full (its line, when
  // one is open, ended first), or closed.
  void createFailed(const std::string& path);
  void writeFailed(const std::string& path);
  void closeFailed(const std::string& path);

  // Another run holds the lock of what (a folder, or a file of a folder
  // locked file by file); this run waits for it. Said at once.
  void waiting(const std::string& what);

  // The run stops here (an interruption): a line that is open is ended.
  // What the console gathered is left for whoever ends the run to write out.
  void stopping();

  // The run is over: everything gathered is written out.
  void runEnds();

 private:
  // One rewrite of the line before work on bytes bytes; the tail (" *",
  // " /", "  ") ends in the mark that tells what is going on: "*" making
  // random data, "/" writing it, " " done with the block.
  void show(std::string_view tail, std::int64_t bytes = 0);
  // The line's last print, ended: the file is done.
  void finish();
  // Starts line_ anew: "\r<name>: <shown> / <size>".
  void startLine();
  // Cuts the line (its text, then tail) to fit within the terminal's width
  // but its last column, the text elided in the middle and tail kept whole
  // as far as it fits; a line that fits as it is gets tail as it is.
  void fitTail(std::string_view tail);
  // Ends the finished line: blanks over what its last rewrite showed beyond
  // the text, as far as they fit on the row, then the line end.
  void endFinished();

  Console& console_;
  std::string sizeCommma_;  // the file size, grouped
  std::string fileName_;    // of the file under way
  std::string shown_;       // the count of the block under way, grouped
  std::string line_;        // one print, reused: with many small files,
                            // building it anew each time shows
  bool lastBlock_ = false;
  bool lineOpen_ = false;
  bool terminal_ = false;       // standard output is a terminal
  std::size_t columns_ = 0;     // the terminal's width as last asked; 0
                                // when unknown or no terminal
  std::size_t shownWidth_ = 0;  // columns the last rewrite showed
};
