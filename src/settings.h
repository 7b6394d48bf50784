// What a run is asked to write: the folder, the size of each file and how
// many files.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

// The folder a run writes into, by the text it is shown and recorded by.
// Only the default is the working directory itself, which the run opens
// whatever its text holds (a "\" shown as "/"); any text set later, by
// whatever means, names a folder: nothing can set one and forget that.
class TargetDir {
 public:
  TargetDir() = default;
  // Implicit: assigning a text is how every way of setting names a folder.
  TargetDir(std::string text) : text_(std::move(text)) {}
  TargetDir(const char* text) : text_(text) {}
  static TargetDir workingDir(std::string shown) {
    TargetDir dir(std::move(shown));
    dir.isWorkingDir_ = true;
    return dir;
  }

  const std::string& text() const { return text_; }
  bool isWorkingDir() const { return isWorkingDir_; }

 private:
  std::string text_;
  bool isWorkingDir_ = false;
};

struct Settings {
  TargetDir dir;
  std::int64_t size = 10485760;
  std::int64_t num = 10;
};

// The record of the settings: "dir=<dir>, size=<size>, num=<num>".
inline std::string settingsRecord(const Settings& s) {
  return "dir=" + s.dir.text() + ", size=" + std::to_string(s.size) +
         ", num=" + std::to_string(s.num);
}
