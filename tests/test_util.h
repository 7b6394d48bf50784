// Helpers for the tests that touch real files: a temporary directory, a
// small file system that fills up, reading and writing files. How the
// program is started is tests/runner.h.
#pragma once

#ifdef __linux__
#include <sys/mount.h>
#endif
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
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
  ~TempDir();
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

#ifdef _WIN32
// A path as the system takes it without normalising it or stopping at 260
// characters: the extended form of the absolute path. The C runtime and
// std::filesystem do neither (past 260 characters mingw's directory
// iterator lists the working folder instead, and create_directories loops
// on the extended form), so the helpers below that a Windows test needs
// for long or dotted names call the system themselves.
inline std::wstring systemPath(const fs::path& path) {
  // A path without its drive ("/work/src", as the build names the sources)
  // is on the working folder's.
  std::wstring text = path.has_root_name() ? path.wstring() : fs::absolute(path).wstring();
  std::replace(text.begin(), text.end(), L'/', L'\\');
  return text.starts_with(L"\\\\?\\") ? text : L"\\\\?\\" + text;
}

namespace detail {

// A handle that is closed with its owner.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept : h_(other.h_) { other.h_ = nullptr; }
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      reset();
      h_ = other.h_;
      other.h_ = nullptr;
    }
    return *this;
  }
  HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  void reset() {
    if (h_ != nullptr) CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HANDLE h_ = nullptr;
};

}  // namespace detail
#endif

// The bytes of the file at path; empty when it cannot be read.
inline std::string readFile(const fs::path& path) {
#ifdef _WIN32
  const detail::Handle file(CreateFileW(systemPath(path).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
  std::string bytes;
  char buf[65536];
  DWORD got = 0;
  while (file && ReadFile(file.get(), buf, sizeof buf, &got, nullptr) && got > 0) {
    bytes.append(buf, got);
  }
  return bytes;
#else
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
#endif
}

// Creates or empties the file at path and writes bytes into it; a failure
// shows only in what the test reads back.
inline void writeFile(const fs::path& path, const std::string& bytes) {
#ifdef _WIN32
  const detail::Handle file(
      CreateFileW(systemPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  DWORD put = 0;
  if (file) WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
#else
  std::ofstream(path, std::ios::binary) << bytes;
#endif
}

// The names in a directory, sorted; throws when it cannot be read.
inline std::vector<std::string> listDir(const fs::path& dir) {
  std::vector<std::string> names;
#ifdef _WIN32
  WIN32_FIND_DATAW found;
  const HANDLE find = FindFirstFileW((systemPath(dir) + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) {
    throw fs::filesystem_error(
        "cannot list", dir,
        std::error_code(static_cast<int>(GetLastError()), std::system_category()));
  }
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(fs::path(name).string());
  } while (FindNextFileW(find, &found));
  FindClose(find);
#else
  for (const auto& entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
#endif
  std::sort(names.begin(), names.end());
  return names;
}

// The size of the file at path; -1 when there is none.
inline std::intmax_t fileSize(const fs::path& path) {
#ifdef _WIN32
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(systemPath(path).c_str(), GetFileExInfoStandard, &data)) return -1;
  return static_cast<std::intmax_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                    data.nFileSizeLow);
#else
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  return ec ? -1 : static_cast<std::intmax_t>(size);
#endif
}

// Makes the folder at path and those above it that are missing; false
// when it cannot.
inline bool makeDirectories(const fs::path& path) {
#ifdef _WIN32
  const std::wstring full = systemPath(path);
  // Each folder from the first below the drive's root ("\\?\C:\").
  for (std::size_t at = full.find(L'\\', 7); at != std::wstring::npos;
       at = full.find(L'\\', at + 1)) {
    CreateDirectoryW(full.substr(0, at).c_str(), nullptr);
  }
  return CreateDirectoryW(full.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
#else
  std::error_code ec;
  fs::create_directories(path, ec);
  return !ec;
#endif
}

// Removes the file at path, if there is one.
inline void removeFile(const fs::path& path) {
#ifdef _WIN32
  DeleteFileW(systemPath(path).c_str());
#else
  std::error_code ec;
  fs::remove(path, ec);
#endif
}

// Removes the folder at path with everything in it, as far as it can.
inline void removeTree(const fs::path& path) {
#ifdef _WIN32
  // Not fs::remove_all: past 260 characters it would take the working
  // folder's entries for the folder's.
  const std::wstring dir = systemPath(path);
  WIN32_FIND_DATAW found;
  const HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring entry = dir + L"\\" + name;
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
          (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        removeTree(fs::path(entry));
      } else if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        RemoveDirectoryW(entry.c_str());
      } else {
        SetFileAttributesW(entry.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(entry.c_str());
      }
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  RemoveDirectoryW(dir.c_str());
#else
  std::error_code ec;
  fs::remove_all(path, ec);
#endif
}

inline TempDir::~TempDir() { removeTree(path); }

}  // namespace testutil
