// The generator's failure paths through the in-memory platform (the one the
// fuzz targets use): a create, write or close that fails is reported on the
// console and in a record, and the run goes on with the next file; an
// interruption stops it with an outcome that names the unfinished file.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

#include "console.h"
#include "fake_platform.h"
#include "file_generator.h"
#include "program_output.h"
#include "run_log.h"

namespace {

using testutil::kNote;
using testutil::messagesOf;
using testutil::parseRecords;
using testutil::startingWith;

// The lines of whole files of 100 and of 0 bytes, sample_1 and sample_2.
const std::string kWhole1 =
    "\rsample_1: 0 / 100 *\rsample_1: 100 / 100 *\rsample_1: 100 / 100 /"
    "\rsample_1: 100 / 100  \n";
const std::string kWhole2 =
    "\rsample_2: 0 / 100 *\rsample_2: 100 / 100 *\rsample_2: 100 / 100 /"
    "\rsample_2: 100 / 100  \n";
const std::string kEmpty1 =
    "\rsample_1: 0 / 0 *\rsample_1: 0 / 0 *\rsample_1: 0 / 0 /\rsample_1: 0 / 0  \n";
const std::string kEmpty2 =
    "\rsample_2: 0 / 0 *\rsample_2: 0 / 0 *\rsample_2: 0 / 0 /\rsample_2: 0 / 0  \n";

// Only the failures, by content.
std::vector<std::string> errorRecords(const std::string& records) {
  return startingWith(messagesOf(parseRecords(records)), {"Errer: "});
}

// A run of the generator with a console and a log of its own, its records
// on the in-memory standard error. After an interruption the console's
// gathered text is written out, as main does before the record.
Outcome generate(const Settings& settings) {
  Console console;
  RunLog log(console);
  Outcome outcome = brimfold(console, log, settings);
  if (outcome.result.kind == platform::Result::kInterrupted) console.flush();
  return outcome;
}

// Which of a sample file's calls fail.
struct Failing {
  bool create = false;
  bool write = false;
  bool close = false;
};

void makeFail(fakeplatform::State& fake, Failing failing) {
  fake.failCreate = failing.create;
  fake.failWrite = failing.write;
  fake.failClose = failing.close;
}

TEST(GeneratorFailures, ReportedPerFileAndTheRunGoesOn) {
  struct Case {
    const char* name;
    Failing failing;
    std::int64_t size;
    std::string out;  // after the "Note: " line
    std::vector<std::string> errors;
    std::int64_t bytesWritten;
  };
  const Case kCases[] = {
      {"nothing fails", {}, 100, kWhole1 + kWhole2, {}, 200},
      {"create fails",
       {.create = true},
       100,
       "'d/sample_1' の作成に失敗しました\n'd/sample_2' の作成に失敗しました\n",
       {"Errer: open d/sample_1: permission denied", "Errer: open d/sample_2: permission denied"},
       0},
      {"write fails",
       {.write = true},
       100,
       "\rsample_1: 0 / 100 *\rsample_1: 100 / 100 *\rsample_1: 100 / 100 /"
       "\n'd/sample_1' への書き込みに失敗しました\n"
       "\rsample_2: 0 / 100 *\rsample_2: 100 / 100 *\rsample_2: 100 / 100 /"
       "\n'd/sample_2' への書き込みに失敗しました\n",
       {"Errer: write d/sample_1: no space left on device",
        "Errer: write d/sample_2: no space left on device"},
       0},
      // A close failure only shows once the data is out: the progress line
      // is complete, and then the failure line follows.
      {"close fails",
       {.close = true},
       100,
       kWhole1 + "'d/sample_1' への書き込みに失敗しました\n" + kWhole2 +
           "'d/sample_2' への書き込みに失敗しました\n",
       {"Errer: close d/sample_1: input/output error",
        "Errer: close d/sample_2: input/output error"},
       200},
      {"close fails on empty files",
       {.close = true},
       0,
       kEmpty1 + "'d/sample_1' への書き込みに失敗しました\n" + kEmpty2 +
           "'d/sample_2' への書き込みに失敗しました\n",
       {"Errer: close d/sample_1: input/output error",
        "Errer: close d/sample_2: input/output error"},
       0},
      // An empty file makes no write call, so a failing write cannot show.
      {"write fails on empty files", {.write = true}, 0, kEmpty1 + kEmpty2, {}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fakeplatform::Fake fake;
    makeFail(fake, c.failing);
    const Outcome outcome = generate(Settings{"d", c.size, 2});
    EXPECT_EQ(outcome.result.kind,
              c.errors.empty() ? platform::Result::kDone : platform::Result::kFailed);
    EXPECT_FALSE(outcome.unfinished);
    EXPECT_EQ(fake.out, kNote + c.out);
    EXPECT_EQ(errorRecords(fake.err), c.errors);
    EXPECT_EQ(fake.bytesWritten, c.bytesWritten);
    EXPECT_EQ(fake.filesCreated, c.failing.create ? 0 : 2);
  }
}

// Each failure record names the statement whose call failed: a create, a
// write and a close fail at three different places, none of them a helper
// that every failure passes through.
TEST(GeneratorFailures, EachRecordNamesTheCallThatFailed) {
  struct Case {
    const char* name;
    Failing failing;
  };
  const Case kCases[] = {
      {"create", {.create = true}},
      {"write", {.write = true}},
      {"close", {.close = true}},
  };
  std::set<int> lines;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fakeplatform::Fake fake;
    makeFail(fake, c.failing);
    EXPECT_EQ(generate(Settings{"d", 100, 1}).result.kind, platform::Result::kFailed);
    const std::vector<testutil::Record> records = parseRecords(fake.err);
    const auto failure = std::find_if(records.begin(), records.end(), [](const auto& r) {
      return r.message.starts_with("Errer: ");
    });
    ASSERT_NE(failure, records.end());
    EXPECT_EQ(failure->file, "file_generator.cpp");
    lines.insert(failure->line);
  }
  EXPECT_EQ(lines.size(), 3u);
}

// The fuzz targets' budget stops a run whose every file fails to be
// created, too: counting only the files made, a count of trillions went on
// failing file after file until the console's text filled the memory.
TEST(GeneratorFailures, TheBudgetCountsEveryAttemptToCreate) {
  fakeplatform::Fake fake;
  fake.failCreate = true;
  const Outcome outcome = generate(Settings{"d", 1, 32233723372031});
  EXPECT_EQ(outcome.result.kind, platform::Result::kInterrupted);
  EXPECT_TRUE(fake.overBudget);
  EXPECT_EQ(fake.createAttempts, fakeplatform::kFileBudget + 1);
}

// An interruption stops the run at the next safe point: the progress line
// ended, and an outcome that names the file left unfinished and the bytes
// it holds (none between two files). The record and the end of the process
// are left to the caller.
TEST(GeneratorInterruption, StopsAtTheNextSafePoint) {
  struct Case {
    const char* name;
    int interruptAtWrite, interruptAfterWrite;
    std::string out;  // after the "Note: " line
    std::optional<UnfinishedFile> unfinished;
    int filesCreated;
  };
  const Case kCases[] = {
      {"a write cut short halfway", 2, 0,
       kWhole1 + "\rsample_2: 0 / 100 *\rsample_2: 100 / 100 *\rsample_2: 100 / 100 /\n",
       UnfinishedFile{"d/sample_2", 50, 100}, 2},
      {"between two files", 0, 1, kWhole1, std::nullopt, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fakeplatform::Fake fake;
    fake.interruptAtWrite = c.interruptAtWrite;
    fake.interruptAfterWrite = c.interruptAfterWrite;
    const Outcome outcome = generate(Settings{"d", 100, 3});
    EXPECT_EQ(outcome.result.kind, platform::Result::kInterrupted);
    ASSERT_EQ(outcome.unfinished.has_value(), c.unfinished.has_value());
    if (c.unfinished) {
      EXPECT_EQ(outcome.unfinished->path, c.unfinished->path);
      EXPECT_EQ(outcome.unfinished->written, c.unfinished->written);
      EXPECT_EQ(outcome.unfinished->size, c.unfinished->size);
    }
    EXPECT_EQ(fake.out, kNote + c.out);
    EXPECT_EQ(errorRecords(fake.err), std::vector<std::string>{});
    EXPECT_EQ(fake.filesCreated, c.filesCreated);
  }
}

// A folder on a file system without locks is written all the same, with a
// record that names the folder as the run shows it, the working directory
// too, which the platform opens as ".".
TEST(GeneratorLocks, AFolderWithoutLocksIsWrittenWithARecordThatSaysSo) {
  struct Case {
    const char* name;
    Settings settings;
    const char* opened;  // the folder the platform is asked to open
    const char* record;
  };
  const char* const kWithout =
      " (the run goes on without a lock: another run could write the same files)";
  const Case kCases[] = {
      {"a folder given", Settings{"d", 1, 1}, "d", "Errer: lock d: operation not supported"},
      {"the working directory", Settings{TargetDir::workingDir("/w/a\\b"), 1, 1}, "",
       "Errer: lock /w/a/b: operation not supported"},
      {"no folder at all", Settings{"", 1, 1}, "", "Errer: lock .: operation not supported"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fakeplatform::Fake fake;
    fake.noLocks = true;
    EXPECT_EQ(generate(c.settings).result.kind, platform::Result::kDone);
    EXPECT_EQ(fake.lockedDir, c.opened);
    EXPECT_EQ(errorRecords(fake.err), std::vector<std::string>{c.record + std::string(kWithout)});
    EXPECT_EQ(fake.bytesWritten, 1);
  }
}

// Another run holding the folder, or in a folder locked file by file one
// of its files: the run says so and waits, and goes on once the other has
// let go; an interruption while it waits ends the run with nothing left
// unfinished (main writes the record of it).
TEST(GeneratorLocks, WaitsForAnotherRunThatHoldsTheFolderOrAFile) {
  const std::string waitingForD = testutil::waitingLine("d");
  const std::string waitingForSample2 = testutil::waitingLine("d/sample_2");
  struct Case {
    const char* name;
    bool busyFolder;
    int busyFile;
    bool interrupted;
    std::string out;
    std::vector<std::string> records;  // those of the wait and of the end
    int filesCreated;
  };
  const Case kCases[] = {
      {"the folder",
       true,
       0,
       false,
       waitingForD + kNote + kWhole1 + kWhole2,
       {"Wait: another run is writing into d", "Wait: the other run has ended"},
       2},
      {"the folder, interrupted",
       true,
       0,
       true,
       waitingForD,
       {"Wait: another run is writing into d"},
       0},
      {"a file",
       false,
       2,
       false,
       kNote + kWhole1 + waitingForSample2 + kWhole2,
       {"Wait: another run is writing into d/sample_2", "Wait: the other run has ended"},
       2},
      {"a file, interrupted",
       false,
       2,
       true,
       kNote + kWhole1 + waitingForSample2,
       {"Wait: another run is writing into d/sample_2"},
       1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fakeplatform::Fake fake;
    fake.busyFolder = c.busyFolder;
    fake.busyFile = c.busyFile;
    fake.interruptWait = c.interrupted;
    const Outcome outcome = generate(Settings{"d", 100, 2});
    EXPECT_EQ(outcome.result.kind,
              c.interrupted ? platform::Result::kInterrupted : platform::Result::kDone);
    EXPECT_FALSE(outcome.unfinished.has_value());
    EXPECT_EQ(fake.out, c.out);
    EXPECT_EQ(startingWith(messagesOf(parseRecords(fake.err)), {"Wait: ", "Errer: "}), c.records);
    EXPECT_EQ(fake.filesCreated, c.filesCreated);
  }
}

}  // namespace
