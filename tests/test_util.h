// Helpers for the tests that touch real files: a temporary directory, a
// small file system that fills up, reading and writing files. How the
// program is started is tests/runner.h.
#pragma once

#ifdef __linux__
#include <sys/mount.h>
#endif
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#ifdef _WIN32
#include <random>
#endif
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace testutil {

namespace fs = std::filesystem;

// A path from UTF-8 text, such as a literal with a Japanese name. On
// Windows a path made from a std::string reads it in the C runtime's
// locale, which takes each byte for a character of its own, and no locale
// of mingw's C runtime is UTF-8; a path's string() is UTF-8 there all the
// same, so text that came from one may go back through this.
inline fs::path utf8Path(std::string_view text) {
#ifdef _WIN32
  return fs::path(std::u8string(text.begin(), text.end()));
#else
  return fs::path(text);
#endif
}

// A fresh directory under the temporary folder (/tmp), removed with
// everything in it at the end.
struct TempDir {
  fs::path path;
  TempDir() {
#ifdef _WIN32
    // No mkdtemp: a random name, made only if no one has it yet.
    std::random_device random;
    do {
      path = fs::temp_directory_path() / ("brimfold_test_" + std::to_string(random()));
    } while (!fs::create_directory(path));
#else
    std::string pattern = (fs::temp_directory_path() / "brimfold_test_XXXXXX").string();
    path = mkdtemp(pattern.data());
#endif
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

// A tmpfs of 1 MiB, for a file system that fills up for real; mounted only
// where the test may mount (root in a namespace that allows it, on Linux).
struct SmallTmpfs {
  fs::path path;
  bool mounted = false;
  explicit SmallTmpfs(fs::path where) : path(std::move(where)) {
    fs::create_directories(path);
#ifdef __linux__
    mounted = mount("tmpfs", path.c_str(), "tmpfs", 0, "size=1m") == 0;
#endif
  }
  ~SmallTmpfs() {
#ifdef __linux__
    if (mounted) umount(path.c_str());
#endif
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;
};

// The bytes of the file at path; empty when it cannot be read.
inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Creates or empties the file at path and writes bytes into it; a failure
// shows only in what the test reads back.
inline void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The names in a directory, sorted; throws when it cannot be read.
inline std::vector<std::string> listDir(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testutil
