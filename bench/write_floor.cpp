// The floor for brimfold's whole-program timings: the same files, created,
// written and closed through the same platform calls (whole 10 MiB blocks,
// then the partial one) from a buffer allocated as brimfold allocates its
// own and filled once. No random data, no console, no log, so whatever
// brimfold takes beyond this is its own overhead.
//   write_floor DIR N SIZE [LOG]
// With LOG it also makes brimfold's console and log calls, one write each,
// with texts of about the same length but no formatting work: what is left
// between brimfold and this is the program's own work, not the system calls
// its output needs.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "file_generator.h"
#include "platform.h"

namespace {

bool parseCount(const char* text, std::int64_t* value) {
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < 0) return false;
  *value = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::int64_t num = 0;
  std::int64_t size = 0;
  if ((argc != 4 && argc != 5) || !parseCount(argv[2], &num) || !parseCount(argv[3], &size)) {
    std::fprintf(stderr, "usage: write_floor DIR N SIZE [LOG]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const BlockLayout layout = blockLayout(size);

  // Only as big as the largest write, and touched once here so that no write
  // pays for first-touch page faults; brimfold pays those once per run too.
  const auto bufBytes = static_cast<std::size_t>(std::min(size, sizePar));
  const platform::DataBuffer buf = platform::allocateDataBuffer(bufBytes);
  // memset is the cheapest fill there is; neither tmpfs nor a disk file
  // system looks at the bytes.
  std::memset(buf.get(), 0xa5, bufBytes);

  platform::FileHandle log;
  const std::string logPath = argc == 5 ? argv[4] : "";
  std::int64_t logged = 0;
  std::string err;
  // The folder held as brimfold holds it, each file created in it.
  platform::HeldFolder folder;
  platform::lockFolder(dir, dir, &folder, &err);
  if (argc == 5) {
    log = platform::openLogFile(logPath, &err);
    if (!log.valid()) {
      std::fprintf(stderr, "write_floor: %s\n", err.c_str());
      return 1;
    }
  }
  const bool talk = log.valid();
  // A record header is "YYYY/MM/DD HH:MM:SS.uuuuuu file_generator.cpp:NNN: ".
  const std::string recordHead(51, 'r');
  const std::string sizeText = std::to_string(size);
  std::string line;
  const auto print = [&](const std::string& name, const char* tail) {
    line.assign("\r").append(name).append(": ").append(sizeText).append(" / ");
    line.append(sizeText).append(tail);
    platform::writeStdout(line, &err);
  };

  for (std::int64_t i = 1; i <= num; ++i) {
    const std::string name = sampleFileName(i, num);
    const std::string path = dir + "/" + name;
    if (talk) {
      line.assign(recordHead).append("FilePath: ").append(path).append("\n");
      (void)platform::writeFile(log, logPath, line.data(), line.size(), &logged, &err);
    }
    platform::FileHandle file;
    if (platform::createFile(*folder, name, path, &file, &err) != platform::Created::kDone) {
      std::fprintf(stderr, "write_floor: %s\n", err.c_str());
      return 1;
    }
    if (talk) print(name, " *");
    bool ok = true;
    std::int64_t written = 0;
    for (std::int64_t j = 0; ok && j <= layout.cnt; ++j) {
      const std::int64_t n = j < layout.cnt ? sizePar : layout.sizeFrac;
      if (talk) print(name, " *");
      if (talk) print(name, " /");
      // brimfold skips the call for an empty last block, and so does this.
      if (n > 0) {
        ok = static_cast<bool>(platform::writeFile(file, path, buf.get(),
                                                   static_cast<std::size_t>(n), &written, &err));
      }
      if (talk) print(name, j < layout.cnt ? "  " : "  \n");
    }
    if (!platform::closeFile(&file, path, &err)) ok = false;
    if (!ok) {
      std::fprintf(stderr, "write_floor: %s\n", err.c_str());
      return 1;
    }
  }
  return 0;
}
