#include "run_log.h"

#include <optional>
#include <utility>

#include "console.h"
#include "platform.h"
#include "text.h"

namespace {

std::string_view shortFileName(std::string_view path) {
  std::size_t start = path.size();
  while (start > 0 && path[start - 1] != '/' && path[start - 1] != '\\') --start;
  return path.substr(start);
}

// There is a record per file, and with small files snprintf and the pieces
// of text it left to join took longer than making the file's data: the
// header is put together in place.
void appendRecordHeader(std::string& out, int year, int month, int day, int hour, int minute,
                        int second, int microsecond, std::string_view file, unsigned line) {
  char stamp[96];  // seven fields of at most 11 characters, their separators
  char* p = stamp;
  const auto field = [&p](int value, int width, char separator) {
    p = putPadded(p, value, width);
    *p++ = separator;
  };
  field(year, 4, '/');
  field(month, 2, '/');
  field(day, 2, ' ');
  field(hour, 2, ':');
  field(minute, 2, ':');
  field(second, 2, '.');
  field(microsecond, 6, ' ');
  out.append(stamp, p);
  out += shortFileName(file);
  p = stamp;
  *p++ = ':';
  p = putPadded(p, line, 1);
  *p++ = ':';
  *p++ = ' ';
  out.append(stamp, p);
}

}  // namespace

std::string recordHeader(int year, int month, int day, int hour, int minute, int second,
                         int microsecond, std::string_view file, unsigned line) {
  std::string header;
  appendRecordHeader(header, year, month, day, hour, minute, second, microsecond, file, line);
  return header;
}

namespace {

// A whole record, header and line end, into out.
void composeRecord(std::string* out, std::string_view message, SourceLocation where) {
  const platform::LocalTime t = platform::localTimeNow();
  out->clear();
  appendRecordHeader(*out, t.year, t.month, t.day, t.hour, t.minute, t.second, t.microsecond,
                     where.file_name(), where.line());
  // A message may end with its own line end; any other is escaped.
  const bool ended = !message.empty() && message.back() == '\n';
  appendEscaped(out, ended ? message.substr(0, message.size() - 1) : message);
  *out += '\n';
}

// How a failure's record begins, in the program's own spelling.
constexpr std::string_view kFailureMark = "Errer: ";

// The whole record of a failure: "Errer: <failure>".
std::string failureRecord(std::string_view failure, SourceLocation where) {
  std::string message(kFailureMark);
  message += failure;
  std::string record;
  composeRecord(&record, message, where);
  return record;
}

}  // namespace

void RunLog::write(std::string_view message, SourceLocation where) {
  recordConsoleFailures();
  composeRecord(&record_, message, where);
  put(record_, where);
  // Standard error lost with this record.
  recordConsoleFailures();
}

void RunLog::writeFailure(std::string_view failure, SourceLocation where) {
  std::string message(kFailureMark);
  message += failure;
  write(message, where);
}

void RunLog::recordConsoleFailures(SourceLocation where) {
  // At most one a stream, so this ends: a record on a lost standard error
  // is dropped without a second failure.
  while (const std::optional<std::string> failure = console_.takeFailure()) {
    put(failureRecord(*failure, where), where);
  }
}

void RunLog::put(const std::string& record, SourceLocation where) {
  if (file_.valid()) {
    std::string err;
    std::int64_t written = 0;
    if (platform::writeFile(file_, path_, record.data(), record.size(), &written, &err)) return;
    // The log cannot grow (a full disk, a size limit, a failed device): the
    // records go where they can still be read, starting with why.
    std::string ignored;
    platform::closeFile(&file_, path_, &ignored);
    putOnStderr(failureRecord(err, where));
  }
  putOnStderr(record);
}

void RunLog::putOnStderr(const std::string& record) {
  // Console text printed before the record goes first when both share
  // standard error's file (2>&1); and a failure to write it is a record of
  // its own, before this one.
  console_.flush();
  while (const std::optional<std::string> failure = console_.takeFailure()) {
    console_.printStderr(failureRecord(*failure, SourceLocation::current()));
  }
  console_.printStderr(record);
}

void RunLog::useFile(platform::FileHandle file, std::string path) {
  file_ = std::move(file);
  path_ = std::move(path);
}

void initLogger(Console& console, RunLog& log, const std::string& logName) {
  std::string err;
  const std::string homeDir = platform::homeDir(&err);
  if (!err.empty()) log.writeFailure(err);

  // A status query that fails for another reason than absence (access denied)
  // leaves the directory alone; creating the file below reports the trouble.
  const std::string logDir = homeDir + "/.logs";
  const platform::PathStatus status = platform::pathStatus(logDir);
  if (status == platform::PathStatus::kMissing || status == platform::PathStatus::kOther) {
    platform::makeDir(logDir);
  }

  const std::string logPath = forwardSlashes(homeDir + "/.logs/" + logName);
  err.clear();
  platform::FileHandle file = platform::openLogFile(logPath, &err);
  if (file.valid()) {
    log.useFile(std::move(file), logPath);
    // The record first, so that the log begins with it even when the line
    // cannot be printed (and that failure is a record of its own).
    log.write("LogPath: " + logPath);
    console.printUnbuffered("LogPath: " + logPath + "\n");
  } else {
    log.writeFailure(err);
    log.writeFailure("ログファイル" + logPath + "の作成に失敗しました。ログを画面出力します。");
  }
  log.write("End: func initLogger");
}
