#include "run_log.h"

#include <algorithm>
#include <utility>

#include "platform.h"
#include "text.h"

namespace {

platform::FileHandle logFile;  // invalid until initLogger opens it

std::string_view shortFileName(std::string_view path) {
  std::size_t start = path.size();
  while (start > 0 && path[start - 1] != '/' && path[start - 1] != '\\') --start;
  return path.substr(start);
}

// There is a record per file, and with small files snprintf and the pieces
// of text it left to join took longer than making the file's data.
// The date and time up to the second change once a second, so their text
// is kept for the records that follow within it.
void appendRecordHeader(std::string& out, int year, int month, int day, int hour, int minute,
                        int second, int microsecond, std::string_view file, unsigned line) {
  static int keptFor[6] = {-1, -1, -1, -1, -1, -1};
  static char kept[80];  // six fields of at most 11 characters and their separators
  static std::size_t keptSize = 0;
  const int now[6] = {year, month, day, hour, minute, second};
  if (!std::equal(now, now + 6, keptFor)) {
    char* p = kept;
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
    keptSize = static_cast<std::size_t>(p - kept);
    std::copy(now, now + 6, keptFor);
  }
  out.append(kept, keptSize);
  char stamp[32];
  char* p = putPadded(stamp, microsecond, 6);
  *p++ = ' ';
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

void writeRecord(std::string_view message, SourceLocation where) {
  const platform::LocalTime t = platform::localTimeNow();
  static std::string record;  // kept, so that a record is no allocation
  record.clear();
  appendRecordHeader(record, t.year, t.month, t.day, t.hour, t.minute, t.second, t.microsecond,
                     where.file_name(), where.line());
  record += message;
  if (record.empty() || record.back() != '\n') record += '\n';
  if (logFile.valid()) {
    std::string ignored;
    platform::writeFile(logFile, record.data(), record.size(), &ignored);
  } else {
    platform::writeStderr(record);
  }
}

bool recordsGoToStandardError() { return !logFile.valid(); }

void initLogger(const std::string& logName) {
  std::string err;
  const std::string homeDir = platform::homeDir(&err);
  if (!err.empty()) writeRecord("Errer: " + err);

  // A status query that fails for another reason than absence (access denied)
  // leaves the directory alone; creating the file below reports the trouble.
  const std::string logDir = homeDir + "/.logs";
  const platform::PathStatus status = platform::pathStatus(logDir);
  if (status == platform::PathStatus::kMissing || status == platform::PathStatus::kOther) {
    platform::makeDir(logDir, 0755);
  }

  const std::string logPath = forwardSlashes(homeDir + "/.logs/" + logName);
  err.clear();
  platform::FileHandle file = platform::openLogFile(logPath, &err);
  if (file.valid()) {
    logFile = std::move(file);
    platform::writeStdout("LogPath: " + logPath + "\n");
    writeRecord("LogPath: " + logPath);
  } else {
    writeRecord("Errer: " + err);
    writeRecord("Errer: ログファイル" + logPath + "の作成に失敗しました。ログを画面出力します。");
  }
  writeRecord("End: func initLogger");
}
