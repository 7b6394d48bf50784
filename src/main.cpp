// brimfold: fills a directory with files of pseudo-random bytes.
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "console.h"
#include "exit_status.h"
#include "file_generator.h"
#include "menu.h"
#include "outcome.h"
#include "platform.h"
#include "run_log.h"
#include "text.h"

namespace {

// Ends a run that an interruption stopped: whatever the console gathered
// written out, then the record "Errer: interrupted by <SIGINT, Ctrl+C,
// ...>", with ": <path> holds <n> of <size> bytes" when a file was left
// part-written; then the process ends as the interruption would have ended
// it.
[[noreturn]] void endInterrupted(Console& console, RunLog& log,
                                 const std::optional<UnfinishedFile>& unfinished) {
  // From here on nothing is to cut this flow's writes short.
  platform::acknowledgeInterruption();
  console.flush();
  std::string message = "interrupted by ";
  const char* name = platform::interruption();
  message += name != nullptr ? name : "a signal";
  if (unfinished) {
    message += ": " + unfinished->path + " holds " + std::to_string(unfinished->written) + " of " +
               std::to_string(unfinished->size) + " bytes";
  }
  // Nothing is gathered after the flush above: a record on standard error
  // is written at once.
  log.writeFailure(message);
  platform::endByInterruption();
}

// A batch run ends with 0 only when it wrote every file; the menu ends with
// 1 however it was left, by "q" or at the end of its input, and whatever its
// runs wrote.
int exitStatus(bool batch, platform::Result result) {
  return batch && result ? kExitOk : kExitFailed;
}

// The run as the command line asks for it: the help, an option error, a
// batch run or the menu. Returns the exit status; an interruption ends the
// process here.
int run(Console& console, RunLog& log, int argc, char** argv) {
  const std::vector<std::string> args = platform::commandLineArgs(argc, argv);
  initLogger(console, log, "brimfold_last.log");

  Settings defaults;
  defaults.dir = TargetDir::workingDir(forwardSlashes(platform::workingDir()));

  const std::string programName = args.empty() ? "brimfold" : args[0];
  const std::vector<std::string> words(args.begin() + (args.empty() ? 0 : 1), args.end());
  const ParseResult parsed = parseOptions(words, defaults);
  if (parsed.outcome == ParseOutcome::kHelp) {
    console.printStderr(helpText(programName, defaults));
    return kExitOk;
  }
  if (parsed.outcome == ParseOutcome::kError) {
    console.printStderr(parsed.error + "\n" + helpText(programName, defaults));
    return kExitUsage;
  }

  log.write("len(os.Args) = " + std::to_string(args.size()));
  const bool batch = args.size() > 1;
  const Outcome outcome =
      batch ? brimfold(console, log, parsed.settings) : runMenu(console, log, parsed.settings);
  if (outcome.result.kind == platform::Result::kInterrupted) {
    endInterrupted(console, log, outcome.unfinished);
  }
  return exitStatus(batch, outcome.result);
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything opens a file, or a closed descriptor 1 could make the
  // first sample file (or the log) the console.
  platform::prepareStandardStreams();
  platform::catchInterruptions();
  Console console;
  RunLog log(console);
  try {
    const int status = run(console, log, argc, argv);
    // The last step: an interruption that came after the run's last safe
    // point (during the last file's close, the help text) still ends the
    // process as the parent expects it to.
    if (platform::interruption() != nullptr) endInterrupted(console, log, std::nullopt);
    // A stream lost after the last record (the last progress line, the help
    // text) is told once, here at the end, as coreutils tells a lost stdout.
    log.recordConsoleFailures();
    return status;
  } catch (const std::bad_alloc&) {
    // Whatever held the memory is released by now; the texts are short.
    try {
      log.recordConsoleFailures();
      console.printStderr("メモリが不足しています\n");
      if (!log.toStandardError()) log.writeFailure("out of memory");
    } catch (const std::bad_alloc&) {
      // Nothing more can be told.
    }
    return kExitFailed;
  }
}
