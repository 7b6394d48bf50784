// The pseudo-random byte source that fills the generated files.
#pragma once

#include <cstddef>
#include <cstdint>

// Reseeds the process-wide generator; nearby seeds give unrelated streams.
void seedRandom(std::uint64_t seed);

// Fills buf with n fresh pseudo-random bytes from the process-wide generator.
void fillRandom(std::uint8_t* buf, std::size_t n);

// The code path fillRandom uses: "avx512", "avx2" or "portable" on x86,
// "portable" elsewhere. The best one the CPU supports is picked on first use;
// every path gives the same bytes.
const char* randomFillPath();

// Makes fillRandom use the named path. Returns false, leaving the path as it
// was, when the name is unknown or the CPU cannot run that path.
bool setRandomFillPath(const char* name);
