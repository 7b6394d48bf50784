// Helpers for the end-to-end tests: a temporary directory, running the built
// program with a given environment and input, reading files.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testutil {

namespace fs = std::filesystem;

// A fresh directory under /tmp, removed with everything in it at the end.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "brimfold_test_XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

// A tmpfs of 1 MiB, for a file system that fills up for real; mounted only
// where the test may mount (root in a namespace that allows it).
struct SmallTmpfs {
  fs::path path;
  bool mounted = false;
  explicit SmallTmpfs(fs::path where) : path(std::move(where)) {
    fs::create_directories(path);
    mounted = mount("tmpfs", path.c_str(), "tmpfs", 0, "size=1m") == 0;
  }
  ~SmallTmpfs() {
    if (mounted) umount(path.c_str());
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;
};

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

struct RunOptions {
  std::vector<std::string> args;  // after the program's name
  std::string cwd;
  std::vector<std::string> env;        // the whole environment, "NAME=value"
  std::string input;                   // standard input; empty input is /dev/null-like
  long fileSizeLimit = -1;             // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored
  std::string program = BRIMFOLD_BIN;  // what is executed
  std::string argv0 = BRIMFOLD_BIN;
  std::function<void()> inChild;  // extra set-up in the child before exec
  bool errToOut = false;          // standard error into the same file (2>&1)
};

// The Linux build runs as it is, unless BRIMFOLD_ARM64 and BRIMFOLD_QEMU name
// a cross-built arm64 program and qemu-aarch64 (./test sets both for the
// arm64 tests): then that program runs under qemu-user in its place, with
// the same argv[0].
inline bool arm64UnderQemu() {
  const char* arm64 = std::getenv("BRIMFOLD_ARM64");
  return arm64 != nullptr && *arm64 != '\0';
}

inline std::vector<std::string> commandFor(const RunOptions& opt) {
  const char* arm64 = std::getenv("BRIMFOLD_ARM64");
  if (opt.program != BRIMFOLD_BIN || arm64 == nullptr || *arm64 == '\0') {
    return {opt.program, opt.argv0};
  }
  const char* qemu = std::getenv("BRIMFOLD_QEMU");
  EXPECT_TRUE(qemu != nullptr && *qemu != '\0') << "BRIMFOLD_ARM64 needs BRIMFOLD_QEMU";
  const std::string loader = qemu == nullptr ? "" : qemu;
  return {loader, loader, "-0", opt.argv0, arm64};
}

inline RunResult runProgram(const RunOptions& opt) {
  TempDir io;
  const std::string inPath = (io.path / "in").string();
  const std::string outPath = (io.path / "out").string();
  const std::string errPath = (io.path / "err").string();
  writeFile(inPath, opt.input);

  // The program to execute, then the words before the arguments.
  const std::vector<std::string> command = commandFor(opt);
  std::vector<char*> argv;
  for (auto word = command.begin() + 1; word != command.end(); ++word)
    argv.push_back(const_cast<char*>(word->c_str()));
  for (const std::string& a : opt.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : opt.env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(inPath.c_str(), O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(opt.errToOut ? out : err, 2);
    if (!opt.cwd.empty() && chdir(opt.cwd.c_str()) != 0) _exit(126);
    if (opt.fileSizeLimit >= 0) {
      signal(SIGXFSZ, SIG_IGN);
      rlimit lim{static_cast<rlim_t>(opt.fileSizeLimit), static_cast<rlim_t>(opt.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &lim);
    }
    if (opt.inChild) opt.inChild();
    execve(command[0].c_str(), argv.data(), envp.data());
    _exit(127);
  }
  int raw = 0;
  waitpid(pid, &raw, 0);
  RunResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  result.out = readFile(outPath);
  result.err = readFile(errPath);
  // The sanitizer build ends the program with this status on any report
  // (tests/sanitizer_options.cpp); no code path of the program uses it.
  EXPECT_NE(result.status, 86) << "sanitizer report:\n" << result.err;
  return result;
}

// The file names in a directory, sorted.
inline std::vector<std::string> listDir(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testutil
