#include "file_generator.h"

#include <string_view>

#include "platform.h"
#include "progress.h"
#include "random_fill.h"
#include "run_log.h"
#include "text.h"

namespace {

// What a failed create, write or close leaves for its record: the system's
// reason, and the statement in this file that made the call, which the
// record names.
struct Failure {
  std::string err;
  SourceLocation where = SourceLocation::current();
};

// The record of a file that failed, with the system's reason, after its
// console line. The run goes on with the next file.
void recordFailure(const Failure& failure) { logFailure(failure.err, failure.where); }

// Whether a platform call on a sample file went well.
bool succeeded(bool ok) { return ok; }
bool succeeded(const platform::FileHandle& file) { return file.valid(); }

// Makes a platform call on a sample file (call gets the place for the
// system's reason) and, when it fails, notes where it was made.
template <typename Call>
auto noting(Failure* failure, Call call, SourceLocation where = SourceLocation::current()) {
  auto result = call(&failure->err);
  if (!succeeded(result)) failure->where = where;
  return result;
}

// Appends "sample_" and number zero-padded to width digits.
void appendSampleFileName(std::string* out, std::int64_t number, std::size_t width) {
  char digits[48];  // the widest number and the widest padding
  char* end = putPadded(digits, number, static_cast<int>(width));
  *out += "sample_";
  out->append(digits, static_cast<std::size_t>(end - digits));
}

// What every file of one call shares: the folder, the blocks, their buffers
// and the texts of the progress line.
struct Plan {
  std::string dir;              // cleaned; "" for the working directory
  platform::HeldFolder folder;  // opened, and locked, for the whole call
  std::int64_t size = 0;        // bytes per file
  std::size_t width = 0;        // digits of a file's number
  std::int64_t cnt = 0;         // whole blocks per file
  std::int64_t sizeFrac = 0;    // bytes in the last, partial block
  platform::DataBuffer bsPar;
  platform::DataBuffer bsFrac;
  std::string sizeCommma;  // the file size, grouped
  ProgressPrinter progress{runConsole()};
  // Reused from file to file: with many small files, building these anew
  // each time is a good part of the program's own work.
  std::string fileName;
  std::string filePath;
  std::string scratch;  // one record
};

// Ends the call at an interruption, at a safe point: the progress line
// ended when one is open, the gathered console text written, a record of
// the file left unfinished (plan->filePath, when written is not null) and
// how much of it was written; then the process ends as the interruption
// would have ended it. The unfinished file stays, as after a failed write.
[[noreturn]] void stopHere(Plan* plan, const std::int64_t* written) {
  plan->progress.stopping();
  std::string what;
  if (written != nullptr) {
    what = plan->filePath + " holds " + std::to_string(*written) + " of " +
           std::to_string(plan->size) + " bytes";
  }
  endInterrupted(what);
}

// A safe point in the middle of a file: nothing is half done.
void stopIfInterrupted(Plan* plan, const std::int64_t& written) {
  if (platform::interruption() != nullptr) stopHere(plan, &written);
}

// Fills and writes one block of n bytes that brings the file to reached
// bytes, counting what is written in *written; a failed write is reported.
bool writeBlock(Plan* plan, const platform::FileHandle& file, std::int64_t* written,
                std::uint8_t* buf, std::int64_t n, std::int64_t reached, bool lastBlock) {
  plan->progress.blockFilling(reached, lastBlock, n);
  stopIfInterrupted(plan, *written);
  fillRandom(buf, static_cast<std::size_t>(n));
  plan->progress.blockWriting(n);
  stopIfInterrupted(plan, *written);
  Failure failure;
  const auto bytes = static_cast<std::size_t>(n);
  if (n > 0 && !noting(&failure, [&](std::string* err) {
        return platform::writeFile(file, plan->filePath, buf, bytes, written, err);
      })) {
    stopIfInterrupted(plan, *written);
    plan->progress.writeFailed(plan->filePath);
    recordFailure(failure);
    return false;
  }
  plan->progress.blockDone();
  return true;
}

// Says that another run holds the lock of what (the folder, or a file in a
// folder locked file by file), and then that it has let go.
platform::WaitNotice waitNotice(Plan* plan) {
  return {[plan](const std::string& what) {
            plan->progress.waiting(what);
            writeRecord("Wait: another run is writing into " + what);
          },
          [] { writeRecord("Wait: the other run has ended"); }};
}

// Records the path of file number i, then creates, fills, writes and
// closes it, with its progress line; false (reported) when it could not be
// created or written in full.
bool writeOneFile(Plan* plan, std::int64_t i) {
  std::string& fileName = plan->fileName;
  std::string& filePath = plan->filePath;
  fileName.clear();
  appendSampleFileName(&fileName, i, plan->width);
  // An empty directory means the working directory, not the root.
  filePath = plan->dir;
  if (!filePath.empty()) filePath += '/';
  filePath += fileName;
  plan->scratch = "FilePath: ";
  plan->scratch += filePath;
  writeRecord(plan->scratch);
  Failure failure;
  platform::FileHandle file = noting(&failure, [&](std::string* err) {
    return platform::createFile(*plan->folder, fileName, filePath, err);
  });
  // Interrupted before the file was emptied: nothing of it is unfinished.
  if (!file.valid() && platform::interruption() != nullptr) stopHere(plan, nullptr);
  if (!file.valid()) {
    plan->progress.createFailed(filePath);
    recordFailure(failure);
    return false;
  }
  plan->progress.fileStarts(fileName, plan->sizeCommma);
  std::int64_t written = 0;
  for (std::int64_t j = 1; j <= plan->cnt; ++j) {
    // A failure is reported already; the file closes as it goes out of scope.
    if (!writeBlock(plan, file, &written, plan->bsPar.get(), sizePar, j * sizePar, false)) {
      return false;
    }
  }
  if (!writeBlock(plan, file, &written, plan->bsFrac.get(), plan->sizeFrac, plan->size, true)) {
    return false;
  }
  if (!noting(&failure,
              [&](std::string* err) { return platform::closeFile(&file, filePath, err); })) {
    plan->progress.closeFailed(filePath);
    recordFailure(failure);
    return false;
  }
  return true;
}

// Opens and holds the folder for this call, so that no other run of the
// program empties or writes the same files meanwhile, and every file goes
// into the folder as it was at the start. When another run holds it, says
// so and waits for it to end: the waiting run loses nothing, and writes its
// files after the other's. A folder that can be written but not read is
// locked file by file; one whose file system has no locks is written
// without, which a record says; one that cannot be opened at all leaves the
// files to fail one by one.
void lockTheFolder(Plan* plan, const std::string& cleanedDir) {
  std::string err;
  plan->dir = cleanedDir;
  switch (platform::lockFolder(cleanedDir, waitNotice(plan), &plan->folder, &err)) {
    case platform::FolderLock::kInterrupted: stopHere(plan, nullptr);
    case platform::FolderLock::kNoLocks:
      logFailure(err + " (the run goes on without a lock: another run could write the same files)");
      break;
    default: break;
  }
}

// The blocks and names for files of size bytes, with their records.
void planFiles(Plan* out, std::int64_t size, std::int64_t num) {
  const BlockLayout layout = blockLayout(size);
  Plan& plan = *out;
  plan.size = size;
  plan.width = std::to_string(num).size();
  plan.cnt = layout.cnt;
  plan.sizeFrac = layout.sizeFrac;
  // Untouched until the first fill, so small files never fault the pages in.
  plan.bsPar = platform::allocateDataBuffer(sizePar);
  writeRecord(std::to_string(sizePar) + " " + std::to_string(plan.cnt));
  plan.bsFrac = platform::allocateDataBuffer(plan.sizeFrac);
  writeRecord(std::to_string(plan.sizeFrac));
  const std::string fileNameFormat = "sample_%0" + std::to_string(plan.width) + "d";
  writeRecord("sample_ " + std::to_string(plan.width) + " " + fileNameFormat);
  plan.sizeCommma = addComma(size);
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
    runConsole().printNow("ファイルサイズには0以上の値を指定してください\n");
    logFailure("size must be 0 or more: " + std::to_string(size));
    return false;
  }
  seedRandom(static_cast<std::uint64_t>(platform::nanosSinceEpoch()));
  Plan plan;
  planFiles(&plan, size, num);
  lockTheFolder(&plan, cleanDir(dir));
  plan.progress.runStarts();
  bool allWritten = true;
  // Counted unsigned: with num the largest 64-bit value, a signed i would
  // overflow on the step past it.
  const std::uint64_t count = num > 0 ? static_cast<std::uint64_t>(num) : 0;
  for (std::uint64_t i = 1; i <= count; ++i) {
    // Between two files nothing is unfinished.
    if (platform::interruption() != nullptr) stopHere(&plan, nullptr);
    if (!writeOneFile(&plan, static_cast<std::int64_t>(i))) allWritten = false;
  }
  runConsole().flush();
  return allWritten;
}
