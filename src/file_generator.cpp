#include "file_generator.h"

#include <optional>
#include <string_view>
#include <utility>

#include "platform.h"
#include "progress.h"
#include "random_fill.h"
#include "text.h"

namespace {

bool interrupted() { return platform::interruption() != nullptr; }

struct ConsoleAndLog {
  ProgressPrinter& progress;
  RunLog& log;
};

// Appends "sample_" and number zero-padded to width digits.
void appendSampleFileName(std::string* out, std::int64_t number, std::size_t width) {
  char digits[48];  // the widest number and the widest padding
  char* end = putPadded(digits, number, static_cast<int>(width));
  *out += "sample_";
  out->append(digits, static_cast<std::size_t>(end - digits));
}

// The blocks every file of a run is made of, and the buffers they are
// filled in.
struct Blocks {
  std::int64_t size = 0;      // bytes per file
  std::int64_t cnt = 0;       // whole blocks per file
  std::int64_t sizeFrac = 0;  // bytes in the last, partial block
  platform::DataBuffer bsPar;
  platform::DataBuffer bsFrac;
};

// The blocks of files of size bytes, with their records. Throws
// std::bad_alloc when the buffers find no memory.
Blocks planBlocks(RunLog& log, std::int64_t size) {
  const BlockLayout layout = blockLayout(size);
  Blocks blocks;
  blocks.size = size;
  blocks.cnt = layout.cnt;
  blocks.sizeFrac = layout.sizeFrac;
  // Untouched until the first fill, so small files never fault the pages in.
  blocks.bsPar = platform::allocateDataBuffer(sizePar);
  log.write(std::to_string(sizePar) + " " + std::to_string(blocks.cnt));
  blocks.bsFrac = platform::allocateDataBuffer(blocks.sizeFrac);
  log.write(std::to_string(blocks.sizeFrac));
  return blocks;
}

// The name, path and record of the file under way, rebuilt in place for
// each file: with many small files, building them anew each time is a good
// part of the program's own work.
struct SampleNames {
  std::string dir;        // the folder as its files' paths begin; "" for none
  std::size_t width = 0;  // digits of a file's number
  std::string fileName;
  std::string filePath;  // as shown and recorded
  std::string record;    // "FilePath: <filePath>"
};

// The names of num files in dir (as shown), with the record of their form.
SampleNames planNames(RunLog& log, std::string dir, std::int64_t num) {
  SampleNames names;
  names.dir = std::move(dir);
  names.width = std::to_string(num).size();
  const std::string fileNameFormat = "sample_%0" + std::to_string(names.width) + "d";
  log.write("sample_ " + std::to_string(names.width) + " " + fileNameFormat);
  return names;
}

void nameFile(SampleNames* names, std::int64_t i) {
  names->fileName.clear();
  appendSampleFileName(&names->fileName, i, names->width);
  // An empty directory means the working directory, not the root.
  names->filePath = names->dir;
  if (!names->dir.empty()) names->filePath += '/';
  names->filePath += names->fileName;
  names->record = "FilePath: ";
  names->record += names->filePath;
}

// Says that another run holds what (the folder, or a file of a folder
// locked file by file), and waits with wait; done once that run let go.
template <typename Wait>
platform::Result waitForOtherRun(ConsoleAndLog out, const std::string& what, Wait wait) {
  out.progress.waiting(what);
  out.log.write("Wait: another run is writing into " + what);
  const platform::Result waited = wait();
  if (waited) out.log.write("Wait: the other run has ended");
  return waited;
}

// The folder of a run by each text that names it, all from its setting.
struct FolderNames {
  std::string inPaths;  // as its files' paths begin: the cleaned text; "" for none
  std::string shown;    // in the run's texts: "." for no text
  std::string opened;   // to the system: "" for the working directory itself,
                        // whose text shows each "\" as "/"
};

FolderNames folderNames(const TargetDir& dir) {
  FolderNames names;
  names.inPaths = cleanDir(dir.text());
  names.shown = names.inPaths.empty() ? "." : names.inPaths;
  if (!dir.isWorkingDir()) names.opened = names.inPaths;
  return names;
}

// Opens and locks the folder for the run, so that no other run empties or
// writes the same files meanwhile, after waiting for one that holds it.
// Interrupted when an interruption came while waiting; otherwise done, also
// when the wait failed, and the run goes on without the lock.
platform::Result holdFolder(ConsoleAndLog out, const FolderNames& names,
                            platform::HeldFolder* folder) {
  std::string err;
  switch (platform::lockFolder(names.opened, names.shown, folder, &err)) {
    case platform::FolderLock::kHeld:
      return waitForOtherRun(out, names.shown, [&] { return platform::awaitFolder(**folder); });
    case platform::FolderLock::kNoLocks:
      out.log.writeFailure(
          err + " (the run goes on without a lock: another run could write the same files)");
      return {platform::Result::kDone};
    default: return {platform::Result::kDone};
  }
}

// A sample file while it is written: the open file and the bytes it holds.
struct SampleFile {
  platform::FileHandle handle;
  std::int64_t written = 0;
};

// Creates (or empties) the file that names names in folder into file,
// after waiting for another run that holds it. A failure is reported;
// kInterrupted leaves nothing of the file emptied or written.
platform::Result createSample(ConsoleAndLog out, const platform::Folder& folder,
                              const SampleNames& names, SampleFile* file) {
  std::string err;
  platform::Result emptied{platform::Result::kFailed};
  switch (platform::createFile(folder, names.fileName, names.filePath, &file->handle, &err)) {
    case platform::Created::kDone: return {platform::Result::kDone};
    case platform::Created::kInterrupted: return {platform::Result::kInterrupted};
    case platform::Created::kFailed: break;
    case platform::Created::kHeld:
      emptied = waitForOtherRun(out, names.filePath, [&] {
        return platform::awaitFile(file->handle, names.filePath, &err);
      });
      break;
  }
  if (emptied.kind != platform::Result::kFailed) return emptied;
  out.progress.createFailed(names.filePath);
  out.log.writeFailure(err);
  return emptied;
}

// Fills and writes one block of n bytes from buf that brings the file at
// path to reached bytes, with its progress.
platform::Result writeBlock(ConsoleAndLog out, const std::string& path, SampleFile* file,
                            std::uint8_t* buf, std::int64_t n, std::int64_t reached,
                            bool lastBlock) {
  out.progress.blockFilling(reached, lastBlock, n);
  if (interrupted()) return {platform::Result::kInterrupted};
  fillRandom(buf, static_cast<std::size_t>(n));
  out.progress.blockWriting(n);
  if (interrupted()) return {platform::Result::kInterrupted};
  if (n > 0) {
    std::string err;
    const platform::Result written = platform::writeFile(
        file->handle, path, buf, static_cast<std::size_t>(n), &file->written, &err);
    if (written.kind == platform::Result::kInterrupted) return written;
    if (written.kind == platform::Result::kFailed) {
      out.progress.writeFailed(path);
      out.log.writeFailure(err);
      return written;
    }
  }
  out.progress.blockDone();
  return {platform::Result::kDone};
}

// Closes the file at path; a failure is reported.
platform::Result closeSample(ConsoleAndLog out, const std::string& path, SampleFile* file) {
  std::string err;
  if (platform::closeFile(&file->handle, path, &err)) return {platform::Result::kDone};
  out.progress.closeFailed(path);
  out.log.writeFailure(err);
  return {platform::Result::kFailed};
}

// Writes the blocks of the created file that names names, with its
// progress line, and closes it. After kFailed (reported) or kInterrupted
// the file is left open, holding file->written bytes.
platform::Result fillSample(ConsoleAndLog out, Blocks& blocks, const SampleNames& names,
                            SampleFile* file) {
  out.progress.fileStarts(names.fileName);
  for (std::int64_t j = 1; j <= blocks.cnt; ++j) {
    const platform::Result step =
        writeBlock(out, names.filePath, file, blocks.bsPar.get(), sizePar, j * sizePar, false);
    if (!step) return step;
  }
  const platform::Result step = writeBlock(out, names.filePath, file, blocks.bsFrac.get(),
                                           blocks.sizeFrac, blocks.size, true);
  if (!step) return step;
  return closeSample(out, names.filePath, file);
}

// The end of a run that an interruption stopped: its open line ended.
Outcome stopped(ConsoleAndLog out, std::optional<UnfinishedFile> unfinished) {
  out.progress.stopping();
  return Outcome{{platform::Result::kInterrupted}, std::move(unfinished)};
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

Outcome brimfold(Console& console, RunLog& log, const Settings& settings) {
  log.write("Start: func brimfold");
  log.write(settingsRecord(settings));
  ProgressPrinter progress(console, settings.size);
  const ConsoleAndLog out{progress, log};
  if (settings.size < 0) {
    progress.sizeRefused();
    log.writeFailure("size must be 0 or more: " + std::to_string(settings.size));
    return Outcome{{platform::Result::kFailed}, std::nullopt};
  }
  seedRandom(static_cast<std::uint64_t>(platform::nanosSinceEpoch()));
  Blocks blocks = planBlocks(log, settings.size);
  const FolderNames where = folderNames(settings.dir);
  SampleNames names = planNames(log, where.inPaths, settings.num);
  platform::HeldFolder folder;
  if (holdFolder(out, where, &folder).kind == platform::Result::kInterrupted) {
    return stopped(out, std::nullopt);
  }
  progress.runStarts();
  bool allWritten = true;
  // Counted unsigned: with num the largest 64-bit value, a signed i would
  // overflow on the step past it.
  const std::uint64_t count = settings.num > 0 ? static_cast<std::uint64_t>(settings.num) : 0;
  for (std::uint64_t i = 1; i <= count; ++i) {
    // Between two files nothing is unfinished.
    if (interrupted()) return stopped(out, std::nullopt);
    nameFile(&names, static_cast<std::int64_t>(i));
    log.write(names.record);
    SampleFile file;  // closed as it goes out of scope after a failure
    const platform::Result created = createSample(out, *folder, names, &file);
    if (created.kind == platform::Result::kInterrupted) return stopped(out, std::nullopt);
    if (created.kind == platform::Result::kFailed) {
      allWritten = false;
      continue;
    }
    const platform::Result filled = fillSample(out, blocks, names, &file);
    if (filled.kind == platform::Result::kInterrupted) {
      return stopped(out, UnfinishedFile{names.filePath, file.written, blocks.size});
    }
    if (filled.kind == platform::Result::kFailed) allWritten = false;
  }
  progress.runEnds();
  return Outcome{{allWritten ? platform::Result::kDone : platform::Result::kFailed}, std::nullopt};
}
