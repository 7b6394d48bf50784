// The whole menu loop fed from bytes, with the fake platform: typed paths,
// sizes, counts and generation runs never reach the disk.
//
// Input: one byte of settings (bit 0: file creation fails, bit 1: writes
// fail, bit 2: closing fails, bits 4-7: how many bytes each read hands out,
// 0 meaning all), then the typed text.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "console.h"
#include "fake_platform.h"
#include "fuzz_util.h"
#include "menu.h"
#include "run_log.h"

namespace {

constexpr std::ptrdiff_t kMaxGenerations = 4;

std::size_t countOf(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + part.size())) {
    ++n;
  }
  return n;
}

struct Expected {
  std::size_t menus = 0;        // times the menu is shown
  std::size_t generations = 0;  // times "0" starts a run
  bool quit = false;            // left by "q" rather than at the end of the lines
};

// What the answers should lead to: each menu takes one answer, the
// dialogues of 1, 3 and d one line more, that of 2 a unit and, unless the
// unit is empty, a number; "q" or the end of the lines ends the loop.
Expected expectedFor(const std::vector<std::string>& lines) {
  Expected e;
  std::size_t i = 0;
  auto take = [&lines, &i](std::string* line) {
    if (i == lines.size()) return false;
    *line = lines[i++];
    return true;
  };
  std::string answer, typed;
  for (;;) {
    ++e.menus;
    if (!take(&answer)) break;
    if (answer == "q") {
      e.quit = true;
      break;
    }
    if (answer == "1" || answer == "3" || answer == "d") {
      if (!take(&typed)) break;
    } else if (answer == "2") {
      if (!take(&typed)) break;
      if (!typed.empty() && !take(&typed)) break;
    } else if (answer == "0") {
      ++e.generations;
    }
  }
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fakeplatform::Fake fake;
  fake.failCreate = (data[0] & 1) != 0;
  fake.failWrite = (data[0] & 2) != 0;
  fake.failClose = (data[0] & 4) != 0;
  const std::size_t piece = data[0] >> 4;
  const std::string_view text = fuzzutil::asText(data + 1, size - 1);

  // Each run of the generator sets up a 10 MiB block, a few milliseconds
  // under AddressSanitizer; inputs that could start many runs are dropped
  // (any line "0" counts, whether an answer or not).
  const std::vector<std::string> lines = fuzzutil::referenceLines(text);
  if (std::count(lines.begin(), lines.end(), "0") > kMaxGenerations) return -1;

  std::size_t pos = 0;
  LineReader reader;
  reader.read = [text, piece, &pos](char* buf, std::size_t n, std::size_t* got) {
    *got = std::min({n, piece == 0 ? n : piece, text.size() - pos});
    std::memcpy(buf, text.data() + pos, *got);
    pos += *got;
    return platform::Result{platform::Result::kDone};
  };

  Console console;
  RunLog log(console);
  const Outcome outcome =
      runMenuFrom(console, log, &reader, Settings{TargetDir::workingDir("/fuzz/out"), 3, 2});
  // Asked for more files or bytes than a fuzz run takes.
  if (fake.overBudget) return -1;

  const std::string seen = fuzzutil::shown(text);
  const Expected e = expectedFor(lines);
  FUZZ_CHECK(outcome.result.kind == (e.quit ? platform::Result::kDone : platform::Result::kFailed),
             seen);
  // Typed text is echoed, but never with a line end inside, so the prompt
  // after the menu's closing rule cannot be forged.
  FUZZ_CHECK(
      countOf(fake.out, "----------------------------------------\n番号を入力してください:") ==
          e.menus,
      seen + " menus " + std::to_string(e.menus) + "\n" + fake.out);
  // Every record is one line under the fixed clock's header; typed text
  // comes only after the source location, so the generator's own start
  // records can be told apart.
  constexpr std::string_view kHeader = "2024/01/02 03:04:05.000006 ";
  constexpr std::string_view kFile = "file_generator.cpp:";
  constexpr std::string_view kStart = ": Start: func brimfold";
  std::size_t starts = 0;
  for (const std::string& record : fuzzutil::referenceLines(fake.err)) {
    FUZZ_CHECK(record.starts_with(kHeader), seen + "\n" + record);
    const std::string_view rest = std::string_view(record).substr(kHeader.size());
    if (rest.size() > kFile.size() + kStart.size() && rest.starts_with(kFile) &&
        rest.ends_with(kStart)) {
      const std::string_view line =
          rest.substr(kFile.size(), rest.size() - kFile.size() - kStart.size());
      if (line.find_first_not_of("0123456789") == std::string_view::npos) ++starts;
    }
  }
  FUZZ_CHECK(starts == e.generations, seen);
  FUZZ_CHECK(fake.err.empty() || fake.err.back() == '\n', seen);
  return 0;
}
