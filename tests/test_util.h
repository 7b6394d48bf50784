// Helpers for the end-to-end tests: a temporary directory, running the built
// program with a given environment and input, reading files.
#pragma once

#include <fcntl.h>
#include <signal.h>
#ifdef __linux__
#include <sys/mount.h>
#endif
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
  std::vector<std::string> env;  // the whole environment, "NAME=value"
  std::string input;             // standard input; empty input is /dev/null-like
  long fileSizeLimit = -1;       // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored
  std::string program;           // what is executed (tests/runner.h knows the program's)
  std::string argv0;
  std::function<void()> inChild;  // extra set-up in the child before exec
  bool errToOut = false;          // standard error into the same file (2>&1)
};

// The argv and envp of a run for execve(), pointing into its options.
// runProgram makes them before fork(): the Wine tests run programs from
// threads, and a child of a process with threads must not allocate.
struct ExecArgs {
  std::vector<char*> argv;
  std::vector<char*> envp;
  explicit ExecArgs(const RunOptions& opt) {
    argv.push_back(const_cast<char*>(opt.argv0.c_str()));
    for (const std::string& a : opt.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : opt.env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
};

inline RunResult runProgram(const RunOptions& opt) {
  TempDir io;
  const std::string inPath = (io.path / "in").string();
  const std::string outPath = (io.path / "out").string();
  const std::string errPath = (io.path / "err").string();
  writeFile(inPath, opt.input);

  const ExecArgs exec(opt);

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
    execve(opt.program.c_str(), exec.argv.data(), exec.envp.data());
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
