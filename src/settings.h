// What a run is asked to write: the folder, the size of each file and how
// many files.
#pragma once

#include <cstdint>
#include <string>

struct Settings {
  std::string dir;  // as given, typed or defaulted; shown and recorded as it is
  std::int64_t size = 10485760;
  std::int64_t num = 10;
  // True while dir is the untouched default, the working directory as
  // shown (every "\" a "/"): the run then writes into the folder it started
  // in, whatever its name holds. A -d option or a folder typed in the menu
  // clears it.
  bool dirIsWorkingDir = false;
};

// The record of the settings: "dir=<dir>, size=<size>, num=<num>".
inline std::string settingsRecord(const Settings& s) {
  return "dir=" + s.dir + ", size=" + std::to_string(s.size) + ", num=" + std::to_string(s.num);
}
