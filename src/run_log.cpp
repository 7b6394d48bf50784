#include "run_log.h"

#include <utility>

#include "console.h"
#include "platform.h"
#include "text.h"

namespace {

// The run's log and console, one of each per process: the log writes to its
// file, or to the console's standard error; the console reports a stream it
// cannot write to the log, its sink from when it is made.
struct Run {
  platform::FileHandle logFile;  // invalid until initLogger opens it
  std::string logPath;           // as opened, for its failures
  // A record's text, kept from record to record so that a record is no
  // allocation; lent out while a record is written, as a record made
  // meanwhile (a console failure) must not take it over.
  std::string kept;
  Console console{[](std::string_view failure) { logFailure(failure); }};
};

Run& theRun() {
  static Run run;
  return run;
}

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

}  // namespace

Console& runConsole() { return theRun().console; }

void writeRecord(std::string_view message, SourceLocation where) {
  Run& run = theRun();
  // Console text printed before the record goes first when both share
  // standard error's file (2>&1); and a failure that the flush reports is a
  // record of its own, made before this one is put together.
  if (!run.logFile.valid()) run.console.flush();
  std::string record = std::move(run.kept);
  composeRecord(&record, message, where);
  if (!run.logFile.valid()) {
    run.console.printStderr(record);
  } else {
    std::string err;
    std::int64_t written = 0;
    if (!platform::writeFile(run.logFile, run.logPath, record.data(), record.size(), &written,
                             &err)) {
      // The log cannot grow (a full disk, a size limit, a failed device):
      // the records go where they can still be read, starting with why.
      std::string ignored;
      platform::closeFile(&run.logFile, run.logPath, &ignored);
      std::string why;
      composeRecord(&why, "Errer: " + err, where);
      run.console.printStderr(why);
      run.console.printStderr(record);
    }
  }
  run.kept = std::move(record);
}

void logFailure(std::string_view failure, SourceLocation where) {
  std::string message = "Errer: ";
  message += failure;
  writeRecord(message, where);
}

void endInterrupted(std::string_view unfinished, SourceLocation where) {
  Console& console = runConsole();
  console.flush();
  std::string message = "interrupted by ";
  const char* name = platform::interruption();
  message += name != nullptr ? name : "a signal";
  if (!unfinished.empty()) message.append(": ").append(unfinished);
  // Nothing is gathered after the flush above: a record on standard error
  // is written at once.
  logFailure(message, where);
  platform::endByInterruption();
}

bool recordsGoToStandardError() { return !theRun().logFile.valid(); }

void initLogger(const std::string& logName) {
  std::string err;
  const std::string homeDir = platform::homeDir(&err);
  if (!err.empty()) logFailure(err);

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
    theRun().logFile = std::move(file);
    theRun().logPath = logPath;
    // The record first, so that the log begins with it even when the line
    // cannot be printed (and that failure is a record of its own).
    writeRecord("LogPath: " + logPath);
    runConsole().printNow("LogPath: " + logPath + "\n");
  } else {
    logFailure(err);
    logFailure("ログファイル" + logPath + "の作成に失敗しました。ログを画面出力します。");
  }
  writeRecord("End: func initLogger");
}
