#include "progress.h"

#include "text.h"

namespace {

// Work on at least this many bytes takes long enough to fill or write that
// the progress line should show what is going on meanwhile.
constexpr std::int64_t kSlowBlockBytes = 1 << 20;

}  // namespace

ProgressPrinter::ProgressPrinter(Console& console, std::int64_t size)
    : console_(console), sizeCommma_(addComma(size)) {}

void ProgressPrinter::sizeRefused() {
  console_.printUnbuffered("ファイルサイズには0以上の値を指定してください\n");
}

void ProgressPrinter::runStarts() {
  console_.printBuffered(
      "Note: 末尾が'*'の時はランダムデータを作成しています。"
      "末尾が'/'の時はデータをファイルに書き込んでいます\n");
}

void ProgressPrinter::show(const char* tail, std::int64_t bytes) {
  line_.clear();
  line_ += '\r';
  line_.append(fileName_).append(": ").append(shown_);
  line_.append(" / ").append(sizeCommma_).append(tail);
  console_.printBuffered(line_);
  if (bytes >= kSlowBlockBytes) console_.flush();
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
  show(lastBlock_ ? "  \n" : "  ");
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
