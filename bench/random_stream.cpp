// Writes fillRandom output to stdout, for statistical test suites that read
// raw bytes from a pipe, e.g.
//   random_stream [seed] [path] [bytes] | dieharder -a -g 200
// path is avx512, avx2 or portable; the default ("" too) is the fastest the
// CPU runs. Without a byte count the output has no end.
#include "random_fill.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
  const std::uint64_t seed = argc > 1 ? std::strtoull(argv[1], nullptr, 0) : 1;
  if (argc > 2 && *argv[2] != '\0' && !setRandomFillPath(argv[2])) {
    std::fprintf(stderr, "random_stream: path %s not available\n", argv[2]);
    return 2;
  }
  std::fprintf(stderr, "random_stream: seed %llu, path %s\n", static_cast<unsigned long long>(seed),
               randomFillPath());
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // no newline translation
#endif
  seedRandom(seed);
  // The size of a block the program writes per file call.
  std::vector<std::uint8_t> buf(10 * 1024 * 1024);
  const bool endless = argc <= 3;
  std::uint64_t left = endless ? 0 : std::strtoull(argv[3], nullptr, 0);
  while (endless || left > 0) {
    const std::size_t n = endless || left > buf.size() ? buf.size() : left;
    fillRandom(buf.data(), n);
    if (std::fwrite(buf.data(), 1, n, stdout) != n) return 0;
    left -= endless ? 0 : n;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
