// The rules every system shares (platform.cpp), over the in-memory
// primitives: writing all bytes, the console writes, the log file's rule,
// closing, and the first steps of the folder's lock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "platform.h"

namespace {

using platform::Result;

// A sample file created in a folder held on the fake.
platform::FileHandle sampleFile(platform::HeldFolder* folder) {
  std::string err;
  EXPECT_EQ(platform::lockFolder("d", "d", folder, &err), platform::FolderLock::kTaken);
  platform::FileHandle file;
  EXPECT_EQ(platform::createFile(**folder, "f", "d/f", &file, &err), platform::Created::kDone);
  return file;
}

// A write goes on after short writes until every byte is in; a failure or
// an interruption says which it was, and how much went in before.
TEST(PlatformRules, WriteFileWritesAllOrSaysWhyNot) {
  struct Case {
    const char* name;
    std::size_t writeLimit;
    bool failWrite;
    int interruptAtWrite;
    Result::Kind result;
    std::int64_t written;
    std::vector<std::string> calls;
    const char* err;
  };
  const Case kCases[] = {
      {"one call", 0, false, 0, Result::kDone, 10, {"file:10"}, ""},
      {"short writes", 4, false, 0, Result::kDone, 10, {"file:4", "file:4", "file:2"}, ""},
      {"a failure", 4, true, 0, Result::kFailed, 0, {}, "write d/f: no space left on device"},
      {"an interruption halfway through the second call",
       4,
       false,
       2,
       Result::kInterrupted,
       6,
       {"file:4", "file:2"},
       "write d/f: interrupted system call"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fakeplatform::Fake fake;
    platform::HeldFolder folder;
    const platform::FileHandle file = sampleFile(&folder);
    fake.writeLimit = c.writeLimit;
    fake.failWrite = c.failWrite;
    fake.interruptAtWrite = c.interruptAtWrite;
    const char data[10] = {};
    std::int64_t written = 0;
    std::string err;
    EXPECT_EQ(platform::writeFile(file, "d/f", data, sizeof data, &written, &err).kind, c.result);
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(fake.calls, c.calls);
    EXPECT_EQ(err, c.err);
  }
}

// The console's writes go on after short writes too, and are not given up
// at the first interruption: what was gathered still reaches a slow reader.
TEST(PlatformRules, ConsoleWritesGoOutWhole) {
  fakeplatform::Fake fake;
  fake.writeLimit = 3;
  fake.interrupt("SIGINT");
  std::string err;
  EXPECT_TRUE(platform::writeStdout("abcdefg", &err));
  EXPECT_TRUE(platform::writeStderr("hij", &err));
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"out:abc", "out:def", "out:g", "err:hij"}));
  fake.failStderr = true;
  EXPECT_FALSE(platform::writeStderr("k", &err));
  EXPECT_EQ(err, "write standard error: no space left on device");
}

// The log file is emptied only once it is known to be a regular file of
// its own.
TEST(PlatformRules, TheLogFileIsEmptiedOnlyWhenItIsTheProgramsOwn) {
  using LogFile = fakeplatform::State::LogFile;
  struct Case {
    LogFile file;
    const char* err;  // "" when it is opened
  };
  const Case kCases[] = {
      {LogFile::kRegular, ""},
      {LogFile::kMissing, "open L: no such file or directory"},
      {LogFile::kNotRegular, "open L: not a regular file"},
      {LogFile::kLinked, "open L: too many links"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.err);
    fakeplatform::Fake fake;
    fake.logFile = c.file;
    std::string err;
    const platform::FileHandle log = platform::openLogFile("L", &err);
    EXPECT_EQ(log.valid(), c.err[0] == '\0');
    EXPECT_EQ(fake.logEmptied, c.err[0] == '\0');
    EXPECT_EQ(err, c.err);
  }
}

// A failed close is reported with its path, and the handle is gone either
// way, so that it is never closed twice.
TEST(PlatformRules, CloseFileReportsAndForgetsTheHandle) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    fakeplatform::Fake fake;
    platform::HeldFolder folder;
    platform::FileHandle file = sampleFile(&folder);
    fake.failClose = fails;
    std::string err;
    EXPECT_EQ(platform::closeFile(&file, "d/f", &err), !fails);
    EXPECT_FALSE(file.valid());
    EXPECT_EQ(err, fails ? "close d/f: input/output error" : "");
    EXPECT_TRUE(platform::closeFile(&file, "d/f", &err));
  }
}

// The lock is tried once: taken, held by another run (the caller waits), or
// missing on the file system, which the error names by the folder's name.
TEST(PlatformRules, LockFolderSaysWhatItFound) {
  struct Case {
    const char* name;
    bool busy, noLocks;
    platform::FolderLock lock;
    const char* err;
  };
  const Case kCases[] = {
      {"free", false, false, platform::FolderLock::kTaken, ""},
      {"held by another run", true, false, platform::FolderLock::kHeld, ""},
      {"no locks", false, true, platform::FolderLock::kNoLocks,
       "lock shown: operation not supported"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fakeplatform::Fake fake;
    fake.busyFolder = c.busy;
    fake.noLocks = c.noLocks;
    platform::HeldFolder folder;
    std::string err;
    EXPECT_EQ(platform::lockFolder("d", "shown", &folder, &err), c.lock);
    EXPECT_NE(folder, nullptr);
    EXPECT_EQ(err, c.err);
  }
}

}  // namespace
