// brimfold: fills a directory with files of pseudo-random bytes.
#include <string>
#include <vector>

#include "command_line.h"
#include "file_generator.h"
#include "menu.h"
#include "platform.h"
#include "run_log.h"

namespace {
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = platform::commandLineArgs(argc, argv);
  initLogger("brimfold_last.log");

  std::string workDir = platform::workingDir();
  for (char& c : workDir) {
    if (c == '\\') c = '/';
  }
  Settings defaults;
  defaults.dir = workDir;

  const std::string programName = args.empty() ? "brimfold" : args[0];
  const std::vector<std::string> words(args.begin() + (args.empty() ? 0 : 1), args.end());
  const ParseResult parsed = parseOptions(words, defaults);
  if (parsed.outcome == ParseOutcome::kHelp) {
    platform::writeStderr(helpText(programName, defaults));
    return kExitOk;
  }
  if (parsed.outcome == ParseOutcome::kError) {
    platform::writeStderr(parsed.error + "\n" + helpText(programName, defaults));
    return kExitUsage;
  }

  writeRecord("len(os.Args) = " + std::to_string(args.size()));
  const Settings& s = parsed.settings;
  if (args.size() > 1) return brimfold(s.dir, s.size, s.num) ? kExitOk : kExitFailed;
  return runMenu(s.dir, s.size, s.num);
}
