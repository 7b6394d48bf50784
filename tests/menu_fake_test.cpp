// How the menu ends, over the in-memory platform: left by "q" or the end of
// the input, or stopped by an interruption at a prompt or while files are
// written; and which folder a run started from it opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "console.h"
#include "fake_platform.h"
#include "menu.h"
#include "program_output.h"
#include "run_log.h"

namespace {

using testutil::messagesOf;
using testutil::parseRecords;
using testutil::startingWith;

// The menu from settings, answered with input; when interruptAtEnd, the
// input does not end but is cut short by an interruption instead.
Outcome runMenuWith(const Settings& settings, const std::string& input, bool interruptAtEnd) {
  Console console;
  RunLog log(console);
  std::size_t pos = 0;
  LineReader reader;
  reader.read = [&](char* buf, std::size_t n, std::size_t* got) {
    if (pos == input.size() && interruptAtEnd) {
      fakeplatform::state().interrupt("SIGINT");
      return platform::Result{platform::Result::kInterrupted};
    }
    *got = std::min(n, input.size() - pos);
    std::memcpy(buf, input.data() + pos, *got);
    pos += *got;
    return platform::Result{platform::Result::kDone};
  };
  return runMenuFrom(console, log, &reader, settings);
}

TEST(MenuOutcome, HowTheMenuEnds) {
  struct Case {
    const char* name;
    std::string input;
    bool interruptAtEnd;
    int interruptAtWrite;
    platform::Result::Kind result;
    std::optional<UnfinishedFile> unfinished;
    int filesCreated;
  };
  const Case kCases[] = {
      {"q", "q\n0\n", false, 0, platform::Result::kDone, std::nullopt, 0},
      {"the end of the input, after a run", "0\n", false, 0, platform::Result::kFailed,
       std::nullopt, 2},
      {"an interruption at the prompt", "3\n1\n", true, 0, platform::Result::kInterrupted,
       std::nullopt, 0},
      {"an interruption while files are written", "0\nq\n", false, 2,
       platform::Result::kInterrupted, UnfinishedFile{"/w/sample_2", 50, 100}, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fakeplatform::Fake fake;
    fake.interruptAtWrite = c.interruptAtWrite;
    const Outcome outcome = runMenuWith(Settings{"/w", 100, 2}, c.input, c.interruptAtEnd);
    EXPECT_EQ(outcome.result.kind, c.result);
    ASSERT_EQ(outcome.unfinished.has_value(), c.unfinished.has_value());
    if (c.unfinished) {
      EXPECT_EQ(outcome.unfinished->path, c.unfinished->path);
      EXPECT_EQ(outcome.unfinished->written, c.unfinished->written);
      EXPECT_EQ(outcome.unfinished->size, c.unfinished->size);
    }
    EXPECT_EQ(fake.filesCreated, c.filesCreated);
    // The record of an interruption is the caller's, and so is the end.
    EXPECT_EQ(startingWith(messagesOf(parseRecords(fake.err)), {"Errer: "}),
              std::vector<std::string>{});
  }
}

// The working directory is opened itself while the folder is the untouched
// default; a folder typed at the menu is opened as typed, with its
// documented cleaning ("\" to "/"), even one typed as the default shows.
TEST(MenuOutcome, ATypedFolderReplacesTheWorkingDirectory) {
  struct Case {
    const char* name;
    std::string input;
    const char* opened;
    const char* filePath;
  };
  const Case kCases[] = {
      {"the default", "0\nq\n", "", "FilePath: /w/a/b/sample_1"},
      {"a folder typed", "1\n/t\\u\n0\nq\n", "/t/u", "FilePath: /t/u/sample_1"},
      {"the default typed", "1\n/w/a/b\n0\nq\n", "/w/a/b", "FilePath: /w/a/b/sample_1"},
      {"an empty answer keeps the default", "1\n\n0\nq\n", "", "FilePath: /w/a/b/sample_1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fakeplatform::Fake fake;
    const Outcome outcome =
        runMenuWith(Settings{TargetDir::workingDir("/w/a/b"), 1, 1}, c.input, false);
    EXPECT_EQ(outcome.result.kind, platform::Result::kDone);
    EXPECT_EQ(fake.lockedDir, c.opened);
    EXPECT_EQ(startingWith(messagesOf(parseRecords(fake.err)), {"FilePath: "}),
              std::vector<std::string>{c.filePath});
  }
}

}  // namespace
