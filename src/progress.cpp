#include "progress.h"

#include <algorithm>

#include "platform.h"
#include "text.h"

namespace {

// Work on at least this many bytes takes long enough to fill or write that
// the progress line should show what is going on meanwhile.
constexpr std::int64_t kSlowBlockBytes = 1 << 20;

// Cuts what follows from in *line to at most width characters by putting
// "..." in place of its middle (ninja's ElideMiddle): the file's name and
// the size stay readable at either end.
void elideMiddle(std::string* line, std::size_t from, std::size_t width) {
  const std::size_t size = line->size() - from;
  if (size <= width) return;
  constexpr std::string_view kDots = "...";
  if (width <= kDots.size()) {
    line->resize(from);
    line->append(width, '.');
    return;
  }
  const std::size_t kept = width - kDots.size();
  line->replace(from + (kept + 1) / 2, size - kept, kDots);
}

}  // namespace

ProgressPrinter::ProgressPrinter(Console& console, std::int64_t size)
    : console_(console), sizeCommma_(addComma(size)), terminal_(console.toTerminal()) {
  // Asked before the run waits for anything, so that a resize from here on
  // is seen.
  if (terminal_) columns_ = static_cast<std::size_t>(std::max(platform::terminalColumns(), 0));
}

void ProgressPrinter::sizeRefused() {
  console_.printUnbuffered("ファイルサイズには0以上の値を指定してください\n");
}

void ProgressPrinter::runStarts() {
  console_.printBuffered(
      "Note: 末尾が'*'の時はランダムデータを作成しています。"
      "末尾が'/'の時はデータをファイルに書き込んでいます\n");
}

void ProgressPrinter::show(std::string_view tail, std::int64_t bytes) {
  startLine();
  if (terminal_) {
    fitTail(tail);
  } else {
    line_.append(tail);
  }
  console_.printBuffered(line_);
  if (bytes >= kSlowBlockBytes) console_.flush();
}

void ProgressPrinter::finish() {
  startLine();
  if (terminal_) {
    endFinished();
  } else {
    line_.append("  \n");
  }
  console_.printBuffered(line_);
}

void ProgressPrinter::startLine() {
  line_.clear();
  line_ += '\r';
  line_.append(fileName_).append(": ").append(shown_);
  line_.append(" / ").append(sizeCommma_);
}

void ProgressPrinter::fitTail(std::string_view tail) {
  // Asked at each rewrite, which costs no system call: a resize of the
  // terminal shows from the next rewrite on.
  columns_ = static_cast<std::size_t>(std::max(platform::terminalColumns(), 0));
  const std::size_t text = line_.size() - 1;  // the line without its '\r'
  if (columns_ == 0 || text + tail.size() < columns_) {
    line_.append(tail);
  } else {
    // A line wider than the terminal wraps, and each rewrite would leave a
    // row behind. The last column stays free: on Windows' console and in
    // some terminals writing it wraps at once.
    const std::size_t room = columns_ - 1;
    const std::size_t kept = std::min(tail.size(), room);
    elideMiddle(&line_, 1, room - kept);
    line_.append(tail.substr(tail.size() - kept));
  }
  shownWidth_ = line_.size() - 1;
}

void ProgressPrinter::endFinished() {
  // The blanks only wipe out what the last rewrite showed past the text
  // (its mark), as far as the row has room: a finished line whose text fits
  // stays on its row. The text itself is shown whole, wrapping or not.
  const std::size_t text = line_.size() - 1;
  std::size_t blanks = 2;
  if (columns_ > 0) {
    const std::size_t shownPast = shownWidth_ > text ? shownWidth_ - text : 0;
    const std::size_t room = columns_ - 1 > text ? columns_ - 1 - text : 0;
    blanks = std::min(shownPast, room);
  }
  line_.append(blanks, ' ');
  line_ += '\n';
}

void ProgressPrinter::fileStarts(std::string_view fileName) {
  fileName_.assign(fileName);
  shown_.assign(1, '0');  // not = "0", which GCC 12 at -O3 warns of wrongly (-Wrestrict)
  lastBlock_ = false;
  lineOpen_ = true;
  show(" *");
}

void ProgressPrinter::blockFilling(std::int64_t reached, bool lastBlock, std::int64_t bytes) {
  // The last block shows the file's size, which is grouped already.
  if (lastBlock) {
    shown_.assign(sizeCommma_);
  } else {
    shown_ = addComma(reached);
  }
  lastBlock_ = lastBlock;
  show(" *", bytes);
}

void ProgressPrinter::blockWriting(std::int64_t bytes) { show(" /", bytes); }

void ProgressPrinter::blockDone() {
  if (lastBlock_) {
    finish();
  } else {
    show("  ");
  }
  lineOpen_ = !lastBlock_;
}

void ProgressPrinter::createFailed(const std::string& path) {
  console_.printBuffered("'" + path + "' の作成に失敗しました\n");
}

void ProgressPrinter::writeFailed(const std::string& path) {
  lineOpen_ = false;
  console_.printBuffered("\n'" + path + "' への書き込みに失敗しました\n");
}

void ProgressPrinter::closeFailed(const std::string& path) {
  console_.printBuffered("'" + path + "' への書き込みに失敗しました\n");
}

void ProgressPrinter::waiting(const std::string& what) {
  console_.printUnbuffered("'" + what +
                           "' には別の brimfold が書き込み中です。終わるまで待ちます\n");
}

void ProgressPrinter::stopping() {
  if (lineOpen_) console_.printBuffered("\n");
  lineOpen_ = false;
}

void ProgressPrinter::runEnds() { console_.flush(); }
