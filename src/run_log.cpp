#include "run_log.h"

#include <cstdio>

#include "platform.h"

namespace {

platform::FileHandle logFile;  // invalid until initLogger opens it

std::string shortFileName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string replaceBackslashes(std::string text) {
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  return text;
}

}  // namespace

std::string recordHeader(int year, int month, int day, int hour, int minute, int second,
                         int microsecond, std::string_view file, unsigned line) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d.%06d ", year, month, day,
                hour, minute, second, microsecond);
  return stamp + shortFileName(file) + ":" + std::to_string(line) + ": ";
}

void writeRecord(std::string_view message, SourceLocation where) {
  const platform::LocalTime t = platform::localTimeNow();
  std::string record = recordHeader(t.year, t.month, t.day, t.hour, t.minute, t.second,
                                    t.microsecond, where.file_name(), where.line());
  record += message;
  if (record.empty() || record.back() != '\n') record += '\n';
  if (logFile.valid()) {
    std::string ignored;
    platform::writeFile(logFile, record.data(), record.size(), &ignored);
  } else {
    platform::writeStderr(record);
  }
}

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

  const std::string logPath = replaceBackslashes(homeDir + "/.logs/" + logName);
  err.clear();
  platform::FileHandle file = platform::createFile(logPath, 0666, &err);
  if (file.valid()) {
    logFile = file;
    platform::writeStdout("LogPath: " + logPath + "\n");
    writeRecord("LogPath: " + logPath);
  } else {
    writeRecord("Errer: " + err);
    writeRecord("Errer: ログファイル" + logPath + "の作成に失敗しました。ログを画面出力します。");
  }
  writeRecord("End: func initLogger");
}
