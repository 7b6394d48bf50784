// The rules every system follows, written once over each system's
// primitives (platform_internal.h): the run log's file, writing all bytes,
// the console writes, closing, and the first steps of the folder's lock.
#include "platform.h"

#include <algorithm>

#include "platform_internal.h"

namespace platform {

namespace {

// Why writeAll stopped, when it did not write everything: error, and
// whether an interruption ended it.
struct WriteEnd {
  SystemError error = 0;
  bool interrupted = false;
};

// Writes all n bytes to native, going on after short writes, and after an
// interruption until interruptionEndsWait says to give up. Adds what was
// written to *written.
WriteEnd writeAll(std::intptr_t native, const void* data, std::size_t n, bool console,
                  std::int64_t* written) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const WriteStep step = writeSome(native, p, std::min(n, kMaxWrite), console);
    p += step.done;
    n -= step.done;
    *written += static_cast<std::int64_t>(step.done);
    if (step.error == 0) continue;
    if (!step.interrupted) return {step.error, false};
    if (interruptionEndsWait(interruptionCount(), console)) return {step.error, true};
  }
  return {};
}

// A console write: as text to a console window, as bytes to anything else;
// nothing at all for a stream the process does not have, which takes the
// text as the null device would.
bool writeStandard(StandardStream which, std::string_view text, std::string* err) {
  SystemError error = 0;
  const std::intptr_t stream = standardStream(which);
  if (!text.empty() && stream != -1 && !writeConsoleWindow(stream, text, &error)) {
    std::int64_t written = 0;
    error = writeAll(stream, text.data(), text.size(), true, &written).error;
  }
  if (error == 0) return true;
  const char* name = which == StandardStream::kOutput ? kStdoutName : kStderrName;
  *err = fileFailure("write", name, systemMessage(error));
  return false;
}

// Empties the open log file once it is known to be a regular file of its
// own; otherwise, or when that fails, returns false and fills reason.
bool emptyOwnFile(const FileHandle& file, std::string* reason) {
  FileInfo info;
  if (!fileInfo(file, &info, reason)) return false;
  if (!info.regular) {
    *reason = "not a regular file";
    return false;
  }
  // A hard link to some other file (a document) would be emptied and filled
  // with records.
  if (info.links != 1) {
    *reason = "too many links";
    return false;
  }
  return truncateFile(file, reason);
}

}  // namespace

FileHandle openLogFile(const std::string& path, std::string* err) {
  std::string reason;
  FileHandle file = openToAppend(path, &reason);
  if (file.valid() && emptyOwnFile(file, &reason)) return file;
  *err = fileFailure("open", path, reason);
  return FileHandle();
}

Result writeFile(const FileHandle& file, std::string_view path, const void* data, std::size_t n,
                 std::int64_t* written, std::string* err) {
  const WriteEnd end = writeAll(file.native, data, n, false, written);
  if (end.error == 0) return {Result::kDone};
  *err = fileFailure("write", path, systemMessage(end.error));
  return {end.interrupted ? Result::kInterrupted : Result::kFailed};
}

bool closeFile(FileHandle* file, std::string_view path, std::string* err) {
  if (!file->valid()) return true;
  const std::intptr_t native = file->native;
  // Gone either way: never closed twice, which could close someone else's.
  file->native = -1;
  const SystemError error = closeNative(native);
  if (error == 0) return true;
  *err = fileFailure("close", path, systemMessage(error));
  return false;
}

FolderLock lockFolder(const std::string& dir, const std::string& name, HeldFolder* folder,
                      std::string* err) {
  FolderOpen how = FolderOpen::kNone;
  folder->reset(openFolder(dir, dir.empty() ? "." : dir, &how));
  if (how == FolderOpen::kNone) return FolderLock::kUnopened;
  if (how == FolderOpen::kEachFile) return FolderLock::kEachFile;
  SystemError error = 0;
  switch (tryLockFolder(**folder, &error)) {
    case LockTry::kTaken: return FolderLock::kTaken;
    case LockTry::kBusy: return FolderLock::kHeld;
    case LockTry::kFailed: break;
  }
  // This file system cannot lock (POSIX: EOPNOTSUPP, ENOLCK, ...).
  *err = fileFailure("lock", name, systemMessage(error));
  return FolderLock::kNoLocks;
}

bool writeStdout(std::string_view text, std::string* err) {
  return writeStandard(StandardStream::kOutput, text, err);
}

bool writeStderr(std::string_view text, std::string* err) {
  return writeStandard(StandardStream::kError, text, err);
}

}  // namespace platform
