// A program in a real terminal for the tests: tmux runs it, send-keys types
// the answers and capture-pane reads the screen.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "runner.h"
#include "test_util.h"

namespace testutil {

// text as one word of a POSIX shell.
inline std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// The shell command that starts opt's program in a terminal: in its
// folder, with its environment added to the terminal's, the terminal its
// standard streams. Its input, limits and inChild do not apply, and the
// program is started by its own path as its name.
inline std::string terminalCommand(const RunOptions& opt) {
  EXPECT_EQ(opt.argv0, opt.program) << "a terminal starts the program by its path";
  std::string command = "cd " + shellQuote(opt.cwd) + " && env";
  for (const std::string& e : opt.env) command += " " + shellQuote(e);
  command += " " + shellQuote(opt.program);
  for (const std::string& word : opt.args) command += " " + shellQuote(word);
  return command;
}

// What command prints on its standard output; empty when it cannot start.
inline std::string runCommand(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) output.append(buf, n);
    pclose(pipe);
  }
  return output;
}

// Whether tmux is installed.
inline bool tmuxAvailable() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// One answer of a dialogue: the keys typed, then Enter (nothing is typed
// when keys is empty), and a text the screen must show afterwards.
struct Step {
  std::string keys;
  std::string expect;
};

// A tmux server of its own, with its socket in a temporary directory, running
// one shell command in a window 50 rows high and columns wide, which the
// test may change (the program then gets SIGWINCH); the server ends with
// the object.
class TmuxSession {
 public:
  explicit TmuxSession(const std::string& command, int columns = 120)
      : tmux_("tmux -u -f /dev/null -S " + shellQuote((dir_.path / "tmux.sock").string())) {
    runCommand("LANG=C.UTF-8 " + tmux_ + " new-session -d -s main -x " + std::to_string(columns) +
               " -y 50 " + shellQuote(command));
  }
  ~TmuxSession() { runCommand(tmux_ + " kill-server 2>/dev/null"); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  std::string screen() const { return runCommand(tmux_ + " capture-pane -p -t main"); }

  // Every row the window shows or has scrolled off, the first first, without
  // the empty rows below the last one written.
  std::vector<std::string> rows() const {
    const std::string text = runCommand(tmux_ + " capture-pane -p -S - -t main");
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t end = text.find('\n', at);
      lines.push_back(text.substr(at, end == std::string::npos ? end : end - at));
      at = end == std::string::npos ? text.size() : end + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }

  // Those rows as one text.
  std::string history() const {
    std::string text;
    for (const std::string& row : rows()) text += row + "\n";
    return text;
  }

  // Waits until the rows, those scrolled off too, hold text count times; the
  // program runs at its own pace (under qemu, slowly).
  bool waitForRows(const std::string& text, std::size_t count = 1, int seconds = 120) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      const std::string now = history();
      std::size_t seen = 0;
      for (std::size_t at = now.find(text); at != std::string::npos; at = now.find(text, at + 1)) {
        ++seen;
      }
      if (seen >= count) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  void resize(int columns) const {
    runCommand(tmux_ + " resize-window -t main -x " + std::to_string(columns));
  }

  // Types the keys as they are, then Enter.
  void type(const std::string& keys) const {
    runCommand(tmux_ + " send-keys -t main -l " + shellQuote(keys));
    runCommand(tmux_ + " send-keys -t main Enter");
  }

  // Presses one key by its tmux name ("C-c"), without Enter.
  void press(const std::string& key) const {
    runCommand(tmux_ + " send-keys -t main " + shellQuote(key));
  }

  // Waits until the screen shows text; the program runs at its own pace.
  bool waitFor(const std::string& text, int seconds = 10) const {
    for (int i = 0; i < seconds * 20; ++i) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // Types each step's keys and waits for its text, in order. At the first
  // text that does not show, fails the test with the screen and returns
  // false.
  bool play(const std::vector<Step>& steps) const {
    for (const Step& step : steps) {
      if (!step.keys.empty()) type(step.keys);
      if (!waitFor(step.expect)) {
        ADD_FAILURE() << "typed \"" << step.keys << "\", no \"" << step.expect
                      << "\" on the screen:\n"
                      << screen();
        return false;
      }
    }
    return true;
  }

 private:
  TempDir dir_;
  std::string tmux_;
};

}  // namespace testutil
