// brimfold: fills a directory with files of pseudo-random bytes.
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "exit_status.h"
#include "file_generator.h"
#include "menu.h"
#include "platform.h"
#include "run_log.h"
#include "text.h"

namespace {

int run(int argc, char** argv) {
  const std::vector<std::string> args = platform::commandLineArgs(argc, argv);
  initLogger("brimfold_last.log");

  Settings defaults;
  defaults.dir = forwardSlashes(platform::workingDir());

  const std::string programName = args.empty() ? "brimfold" : args[0];
  const std::vector<std::string> words(args.begin() + (args.empty() ? 0 : 1), args.end());
  const ParseResult parsed = parseOptions(words, defaults);
  if (parsed.outcome == ParseOutcome::kHelp) {
    runConsole().printStderr(helpText(programName, defaults));
    return kExitOk;
  }
  if (parsed.outcome == ParseOutcome::kError) {
    runConsole().printStderr(parsed.error + "\n" + helpText(programName, defaults));
    return kExitUsage;
  }

  writeRecord("len(os.Args) = " + std::to_string(args.size()));
  const Settings& s = parsed.settings;
  if (args.size() > 1) return brimfold(s.dir, s.size, s.num) ? kExitOk : kExitFailed;
  return runMenu(s.dir, s.size, s.num);
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything opens a file, or a closed descriptor 1 could make the
  // first sample file (or the log) the console.
  platform::prepareStandardStreams();
  platform::catchInterruptions();
  try {
    const int status = run(argc, argv);
    // An interruption that came when nothing was left unfinished (after the
    // last file) still ends the run as the parent expects it to.
    if (platform::interruption() != nullptr) endInterrupted("");
    return status;
  } catch (const std::bad_alloc&) {
    // Whatever held the memory is released by now; the texts are short.
    try {
      runConsole().printStderr("メモリが不足しています\n");
      if (!recordsGoToStandardError()) logFailure("out of memory");
    } catch (const std::bad_alloc&) {
      // Nothing more can be told.
    }
    return kExitFailed;
  }
}
