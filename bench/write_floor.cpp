// The floor for brimfold's whole-program timings: the same files, opened the
// same way and written with the same calls (whole 10 MiB blocks, then the
// partial one), from one buffer filled once. No random data, no console, no
// log, so whatever brimfold takes beyond this is its own overhead.
//   write_floor DIR N SIZE [LOG]
// With LOG it also makes brimfold's console and log calls, one write each,
// with texts of about the same length but no formatting work: what is left
// between brimfold and this is the program's own work, not the system calls
// its output needs.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr std::int64_t blockBytes = 10485760;

bool writeAll(int fd, const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    const ssize_t written = ::write(fd, p, n);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    p += written;
    n -= static_cast<std::size_t>(written);
  }
  return true;
}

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
  const std::int64_t cnt = size / blockBytes;
  const std::int64_t sizeFrac = size - cnt * blockBytes;

  // Only as big as the largest write, and touched once here so that no write
  // pays for first-touch page faults; brimfold pays those once per run too.
  const auto bufBytes = static_cast<std::size_t>(std::min(size, blockBytes));
  std::unique_ptr<std::uint8_t[]> buf(new std::uint8_t[std::max<std::size_t>(bufBytes, 1)]);
  // memset is the cheapest fill there is; neither tmpfs nor a disk file
  // system looks at the bytes.
  std::memset(buf.get(), 0xa5, bufBytes);

  int logFd = -1;
  if (argc == 5) {
    logFd = ::open(argv[4], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (logFd < 0) {
      std::fprintf(stderr, "write_floor: open %s: %s\n", argv[4], std::strerror(errno));
      return 1;
    }
  }
  // A record header is "YYYY/MM/DD HH:MM:SS.uuuuuu file_generator.cpp:NNN: ".
  const std::string recordHead(51, 'r');
  const std::string sizeText = std::to_string(size);
  const auto print = [&](const std::string& name, const char* tail) {
    std::string line = "\r" + name + ": " + sizeText + " / " + sizeText + tail;
    return writeAll(STDOUT_FILENO, reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
  };

  const std::size_t width = std::to_string(num).size();
  for (std::int64_t i = 1; i <= num; ++i) {
    std::string digits = std::to_string(i);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    const std::string name = "sample_" + digits;
    const std::string path = dir + "/" + name;
    if (logFd >= 0) {
      const std::string record = recordHead + "FilePath: " + path + "\n";
      writeAll(logFd, reinterpret_cast<const std::uint8_t*>(record.data()), record.size());
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      std::fprintf(stderr, "write_floor: open %s: %s\n", path.c_str(), std::strerror(errno));
      return 1;
    }
    const bool talk = logFd >= 0;
    if (talk) print(name, " *");
    bool ok = true;
    for (std::int64_t j = 0; ok && j <= cnt; ++j) {
      const std::int64_t n = j < cnt ? blockBytes : sizeFrac;
      if (talk) print(name, " *");
      if (talk) print(name, " /");
      // brimfold skips the call for an empty last block, and so does this.
      if (n > 0) ok = writeAll(fd, buf.get(), static_cast<std::size_t>(n));
      if (talk) print(name, j < cnt ? "  " : "  \n");
    }
    if (::close(fd) != 0) ok = false;
    if (!ok) {
      std::fprintf(stderr, "write_floor: write %s: %s\n", path.c_str(), std::strerror(errno));
      return 1;
    }
  }
  return 0;
}
