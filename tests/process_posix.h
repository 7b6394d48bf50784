// The POSIX backend of processes.h: fork and exec, the streams in files or on
// a pipe, waitpid and poll.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "processes.h"
#include "test_util.h"

namespace testutil {

// The argv and envp of a run for execve(), pointing into its options: made
// before fork(), so that the child allocates nothing before exec.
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

namespace detail {

// A file of the test's to be a standard stream; fails the test when it
// cannot be opened.
inline int openStream(const fs::path& file, int flags) {
  const int fd = open(file.c_str(), flags | O_CLOEXEC, 0644);
  EXPECT_GE(fd, 0) << file << ": " << std::strerror(errno);
  return fd;
}

// Starts opt's program with its standard output on out, or into the file
// dir/out when out is -1; its standard error into dir/err, or where its
// output goes when opt.errToOut; its standard input from opt.inputFd, or
// from opt.input written to dir/in. The caller keeps out. In the child, a
// folder it cannot enter ends it with status 126, a program it cannot
// execute with 127. Returns the process id, or -1 (and fails the test)
// when fork() fails.
inline pid_t startProgram(const RunOptions& opt, const fs::path& dir, int out) {
  writeFile(dir / "in", opt.input);
  const int inFile = opt.inputFd >= 0 ? -1 : openStream(dir / "in", O_RDONLY);
  const int outFile = out >= 0 ? -1 : openStream(dir / "out", O_WRONLY | O_CREAT | O_TRUNC);
  const int errFile = openStream(dir / "err", O_WRONLY | O_CREAT | O_TRUNC);
  const int in = opt.inputFd >= 0 ? opt.inputFd : inFile;
  if (out < 0) out = outFile;
  const int err = opt.errToOut ? out : errFile;
  const ExecArgs exec(opt);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (!opt.cwd.empty() && chdir(opt.cwd.c_str()) != 0) _exit(126);
    if (opt.fileSizeLimit >= 0) {
      signal(SIGXFSZ, SIG_IGN);
      rlimit lim{static_cast<rlim_t>(opt.fileSizeLimit), static_cast<rlim_t>(opt.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &lim);
    }
    if (opt.closed >= 0) close(opt.closed);
    if (opt.inChild) opt.inChild();
    execve(opt.program.c_str(), exec.argv.data(), exec.envp.data());
    _exit(127);
  }
  EXPECT_GT(pid, 0) << "fork: " << std::strerror(errno);
  for (const int fd : {inFile, outFile, errFile}) {
    if (fd >= 0) close(fd);
  }
  return pid;
}

// The status of a process as waitpid() gave it: its exit status, or 128 and
// the number of the signal that ended it. The sanitizer build ends the
// program with status 86 on any report (tests/sanitizer_options.cpp), which
// no code path of the program uses: that fails the test, with err.
inline int statusOf(int raw, const std::string& err) {
  const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  EXPECT_NE(status, 86) << "sanitizer report:\n" << err;
  return status;
}

}  // namespace detail

// Runs opt's program to its end: its standard input from opt.input (or
// opt.inputFd), its standard output and error gathered in files. Returns
// its status and both streams.
inline RunResult runProgram(const RunOptions& opt) {
  TempDir io;
  const pid_t pid = detail::startProgram(opt, io.path, -1);
  int raw = 0;
  if (pid > 0) waitpid(pid, &raw, 0);
  RunResult result;
  result.out = readFile(io.path / "out");
  result.err = readFile(io.path / "err");
  result.status = detail::statusOf(raw, result.err);
  return result;
}

// A run of opt's program whose standard output is a pipe that the test
// reads while the program runs; its standard input and error as
// runProgram gives them. A run that has not finished when the object goes
// is killed.
//
// The end of its output is when the program has ended and the pipe holds
// nothing more, not the pipe's end of file: under Wine, processes that the
// run started may keep the pipe open after it.
class PipedRun {
 public:
  explicit PipedRun(const RunOptions& opt) : PipedRun(opt, kNoLimit) {}
  ~PipedRun() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  PipedRun(const PipedRun&) = delete;
  PipedRun& operator=(const PipedRun&) = delete;

  pid_t pid() const { return pid_; }

  // Interrupts the run as Ctrl+C in its terminal would: SIGINT.
  void interrupt() const {
    if (pid_ > 0) {
      EXPECT_EQ(kill(pid_, SIGINT), 0) << std::strerror(errno);
    }
  }

  // Whether the program has ended; its status is kept for finish().
  bool ended() {
    if (reaped_ || pid_ <= 0) return true;
    reaped_ = waitpid(pid_, &raw_, WNOHANG) == pid_;
    return reaped_;
  }

  // Reads the output until what the program printed holds wanted. False
  // when its output ends without it, or after a minute.
  bool readUntil(const std::string& wanted) {
    return testutil::readUntil(text_, wanted, [this] { return pump(); });
  }

  // What the program has printed so far, as far as it has been read.
  std::string output() const { return text_.output(); }

  // Reads the rest of the output and waits for the program to end. Returns
  // its status, all it printed and its standard error.
  RunResult finish() {
    while (pump()) {
    }
    if (!reaped_ && pid_ > 0) reaped_ = waitpid(pid_, &raw_, 0) == pid_;
    RunResult result;
    result.err = readFile(io_.path / "err");
    result.status = detail::statusOf(raw_, result.err);
    text_.expectFillerFirst();
    result.out = output();
    return result;
  }

 protected:
  static constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

  // Starts the program; with a room other than kNoLimit, its pipe holds one
  // page, filled beforehand but for room bytes.
  PipedRun(const RunOptions& opt, std::size_t room) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe: " << std::strerror(errno);
      return;
    }
    out_ = fds[0];
    if (room != kNoLimit) {
#ifdef F_SETPIPE_SZ
      const int capacity = fcntl(fds[1], F_SETPIPE_SZ, 4096);
#else
      const int capacity = -1;  // no pipe of a size of one's choosing here
#endif
      if (capacity < 0 || static_cast<std::size_t>(capacity) < room) {
        ADD_FAILURE() << "no pipe of one page with room for " << room << " bytes";
      } else {
        text_.filler.assign(static_cast<std::size_t>(capacity) - room, '-');
        EXPECT_EQ(write(fds[1], text_.filler.data(), text_.filler.size()),
                  static_cast<ssize_t>(text_.filler.size()));
      }
    }
    pid_ = detail::startProgram(opt, io_.path, fds[1]);
    close(fds[1]);
  }

 private:
  // Waits a moment for output and reads what has come. False once no more
  // can come: the pipe is at its end, or the program had ended before the
  // pipe was found empty (all it printed was in the pipe by then).
  bool pump() {
    if (out_ < 0) return false;
    const bool endedBefore = ended();
    pollfd ready{out_, POLLIN, 0};
    if (poll(&ready, 1, 50) > 0) {
      char buf[65536];
      const ssize_t n = read(out_, buf, sizeof buf);
      if (n > 0) text_.append(buf, static_cast<std::size_t>(n));
      return n > 0 || (n < 0 && errno == EINTR);
    }
    return !endedBefore;
  }

  TempDir io_;
  pid_t pid_ = -1;
  bool reaped_ = false;
  int raw_ = 0;  // as waitpid() gave it, once reaped
  int out_ = -1;
  PipeText text_;
};

}  // namespace testutil
