#include "file_generator.h"

#include <string_view>

#include "platform.h"
#include "random_fill.h"
#include "run_log.h"
#include "text.h"

namespace {

// Blocks at least this large take long enough to fill or write that the
// progress line should show what is going on meanwhile.
constexpr std::int64_t kSlowBlock = 1 << 20;

// Gathered output goes out at a line end once this much time has passed
// since the last write, or this much text is waiting.
constexpr std::int64_t kFlushNanos = 50'000'000;
constexpr std::size_t kFlushBytes = 65536;

// The generator's console output. On a terminal every print goes out at
// once: someone may be watching the line change. Anywhere else (a file, a
// pipe, /dev/null) the rewrites of a line cannot be watched, so prints are
// gathered like any buffered output and written out at a line end every
// 50 ms, before each slow step and at the end; the bytes are the same, in
// far fewer system calls when there are many small files.
struct Console {
  bool immediate = platform::stdoutIsTerminal();
  std::string pending;
  std::int64_t lastFlush = 0;
};

void flush(Console* console) {
  if (console->pending.empty()) return;
  platform::writeStdout(console->pending);
  console->pending.clear();
  if (!console->immediate) console->lastFlush = platform::monotonicNanos();
}

void print(Console* console, std::string_view text) {
  console->pending += text;
  if (console->immediate) {
    flush(console);
  } else if (!text.empty() && text.back() == '\n') {
    const std::int64_t now = platform::monotonicNanos();
    if (console->pending.size() >= kFlushBytes || now - console->lastFlush >= kFlushNanos) {
      flush(console);
    }
  }
}

// Records and console lines may share one file (2>&1); when the records go
// to standard error, the console text printed before a record goes first.
void record(Console* console, std::string_view message,
            SourceLocation where = SourceLocation::current()) {
  if (recordsGoToStandardError()) flush(console);
  writeRecord(message, where);
}

// The progress line of one file: its name, the count shown for the block
// under way and the file's size, both grouped.
struct ProgressLine {
  const std::string& fileName;
  std::string shown;
  const std::string& total;
  bool lastBlock = false;  // its last print ends the line
};

// One print of the progress line; the mark tells what is going on:
// "*" making random data, "/" writing it, " " done with the block.
void printProgress(Console* console, const ProgressLine& progress, const char* tail) {
  std::string& line = console->pending;
  line += '\r';
  line += progress.fileName;
  line += ": ";
  line += progress.shown;
  line += " / ";
  line += progress.total;
  print(console, tail);
}

// A file that failed: the console line, then the record with the system's
// reason. The run goes on with the next file.
void reportFailure(Console* console, std::string_view line, const std::string& err) {
  print(console, line);
  record(console, "Errer: " + err);
}

// Fills and writes one block of n bytes; on a failed write ends the progress
// line and reports the failure.
bool writeBlock(Console* console, const platform::FileHandle& file, std::uint8_t* buf,
                std::int64_t n, const ProgressLine& progress) {
  const bool slow = n >= kSlowBlock;
  printProgress(console, progress, " *");
  if (slow) flush(console);
  fillRandom(buf, static_cast<std::size_t>(n));
  printProgress(console, progress, " /");
  if (slow) flush(console);
  std::string err;
  if (n > 0 && !platform::writeFile(file, buf, static_cast<std::size_t>(n), &err)) {
    reportFailure(console, "\n'" + file.path + "' への書き込みに失敗しました\n", err);
    return false;
  }
  printProgress(console, progress, progress.lastBlock ? "  \n" : "  ");
  return true;
}

// Appends "sample_" and number zero-padded to width digits.
void appendSampleFileName(std::string* out, std::int64_t number, std::size_t width) {
  char digits[48];  // the widest number and the widest padding
  char* end = putPadded(digits, number, static_cast<int>(width));
  *out += "sample_";
  out->append(digits, static_cast<std::size_t>(end - digits));
}

}  // namespace

BlockLayout blockLayout(std::int64_t size) {
  const std::int64_t cnt = size / sizePar;
  return BlockLayout{cnt, size - cnt * sizePar};
}

std::string sampleFileName(std::int64_t number, std::int64_t num) {
  std::string name;
  appendSampleFileName(&name, number, std::to_string(num).size());
  return name;
}

bool brimfold(const std::string& dir, std::int64_t size, std::int64_t num) {
  writeRecord("Start: func brimfold");
  writeRecord("dir=" + dir + ", size=" + std::to_string(size) + ", num=" + std::to_string(num));
  if (size < 0) {
    platform::writeStdout("ファイルサイズには0以上の値を指定してください\n");
    writeRecord("Errer: size must be 0 or more: " + std::to_string(size));
    return false;
  }
  const std::string cleanedDir = cleanDir(dir);
  seedRandom(static_cast<std::uint64_t>(platform::nanosSinceEpoch()));

  // Untouched until the first fill, so small files never fault the pages in.
  const platform::DataBuffer bsPar = platform::allocateDataBuffer(sizePar);
  const BlockLayout layout = blockLayout(size);
  const std::int64_t cnt = layout.cnt;
  writeRecord(std::to_string(sizePar) + " " + std::to_string(cnt));
  const std::int64_t sizeFrac = layout.sizeFrac;
  const platform::DataBuffer bsFrac = platform::allocateDataBuffer(sizeFrac);
  writeRecord(std::to_string(sizeFrac));
  const std::size_t len = std::to_string(num).size();
  const std::string fileNameFormat = "sample_%0" + std::to_string(len) + "d";
  writeRecord("sample_ " + std::to_string(len) + " " + fileNameFormat);

  Console console;
  print(&console,
        "Note: 末尾が'*'の時はランダムデータを作成しています。"
        "末尾が'/'の時はデータをファイルに書き込んでいます\n");

  bool allWritten = true;
  const std::string sizeCommma = addComma(size);
  // Reused from file to file: with many small files, building these anew
  // each time is a good part of the program's own work.
  std::string fileName;
  std::string filePath;
  std::string message;
  // Counted unsigned: with num the largest 64-bit value, a signed i would
  // overflow on the step past it.
  const std::uint64_t count = num > 0 ? static_cast<std::uint64_t>(num) : 0;
  for (std::uint64_t i = 1; i <= count; ++i) {
    fileName.clear();
    appendSampleFileName(&fileName, static_cast<std::int64_t>(i), len);
    // An empty directory means the working directory, not the root.
    filePath = cleanedDir;
    if (!filePath.empty()) filePath += '/';
    filePath += fileName;
    message = "FilePath: ";
    message += filePath;
    record(&console, message);
    std::string err;
    platform::FileHandle file = platform::createFile(filePath, 0666, &err);
    if (!file.valid()) {
      reportFailure(&console, "'" + filePath + "' の作成に失敗しました\n", err);
      allWritten = false;
      continue;
    }
    ProgressLine progress{fileName, "0", sizeCommma};
    printProgress(&console, progress, " *");
    bool ok = true;
    for (std::int64_t j = 1; ok && j <= cnt; ++j) {
      progress.shown = addComma(j * sizePar);
      ok = writeBlock(&console, file, bsPar.get(), sizePar, progress);
    }
    if (ok) {
      progress.shown = sizeCommma;
      progress.lastBlock = true;
      ok = writeBlock(&console, file, bsFrac.get(), sizeFrac, progress);
    }
    if (!ok) {  // reported already; the file closes as it goes out of scope
      allWritten = false;
      continue;
    }
    if (!platform::closeFile(&file, &err)) {
      reportFailure(&console, "'" + filePath + "' への書き込みに失敗しました\n", err);
      allWritten = false;
    }
  }
  flush(&console);
  return allWritten;
}
