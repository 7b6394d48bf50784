#include "random_fill.h"

#include <gtest/gtest.h>
#ifdef BRIMFOLD_HAVE_ZLIB
#include <zlib.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t blockBytes = 10 * 1024 * 1024;
constexpr std::size_t mib = 1024 * 1024;

using Bytes = std::vector<std::uint8_t>;

// Puts the best path back after a test that forced another one.
class RandomFillTest : public ::testing::Test {
 protected:
  void SetUp() override { original_ = randomFillPath(); }
  void TearDown() override { ASSERT_TRUE(setRandomFillPath(original_.c_str())); }

 private:
  std::string original_;
};

Bytes randomBytes(std::uint64_t seed, std::size_t n) {
  Bytes out(n);
  seedRandom(seed);
  fillRandom(out.data(), n);
  return out;
}

// Fills n bytes at the given offset inside a buffer fenced by guard bytes on
// both sides; fails the test if a guard byte changed.
constexpr std::size_t guardBytes = 128;
constexpr std::uint8_t guardValue = 0xa5;

Bytes guardedFill(std::size_t n, std::size_t offset) {
  Bytes buf(guardBytes + offset + n + guardBytes, guardValue);
  fillRandom(buf.data() + guardBytes + offset, n);
  const auto before = buf.begin() + guardBytes + offset;
  const auto after = before + n;
  EXPECT_TRUE(std::all_of(buf.begin(), before, [](std::uint8_t b) { return b == guardValue; }))
      << "wrote before the start, n=" << n << " offset=" << offset;
  EXPECT_TRUE(std::all_of(after, buf.end(), [](std::uint8_t b) { return b == guardValue; }))
      << "wrote past the end, n=" << n << " offset=" << offset;
  return Bytes(before, after);
}

std::uint64_t littleEndian64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

std::size_t differingBits(const Bytes& a, const Bytes& b) {
  std::size_t bits = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    bits += static_cast<std::size_t>(std::popcount(static_cast<unsigned>(a[i] ^ b[i])));
  }
  return bits;
}

// The CRC-32 of zlib and Python's zlib.crc32 (reflected, polynomial
// 0xEDB88320), bit by bit: the tests build where zlib is not.
template <typename Bytes>
std::uint32_t crc32Of(const Bytes& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const auto byte : bytes) {
    crc ^= static_cast<std::uint8_t>(byte);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The stream is sixteen xoshiro256++ generators (Blackman and Vigna),
// interleaved 64 bits at a time, little-endian: word i of the stream is
// step i / 16 of lane i % 16. Lane j starts from the SplitMix64 outputs
// 4j..4j+3 of the seed. The values below were worked out apart from this
// code base, in Python with big integers, from the definitions in the
// authors' reference C code (splitmix64.c, xoshiro256plusplus.c); the script
// first checks two anchors: SplitMix64 from 0 gives 0xe220a8397b1dcdaf,
// 0x6e789e6aa1b965f4, 0x06c45d188009454f (published), and xoshiro256++ from
// the state {0, 0, 0, 1} gives 0x800000, then 0x800011 (by hand).
//
//   M = 2**64
//   def splitmix64(x):
//       while True:
//           x = (x + 0x9E3779B97F4A7C15) % M
//           z = ((x ^ (x >> 30)) * 0xBF58476D1CE4E5B9) % M
//           z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) % M
//           yield z ^ (z >> 31)
//   def rotl(x, k): return ((x << k) % M) | (x >> (64 - k))
//   def xoshiro256pp(s):
//       a, b, c, d = s
//       while True:
//           yield (rotl((a + d) % M, 23) + a) % M
//           t = (b << 17) % M
//           c ^= a; d ^= b; b ^= c; a ^= d; c ^= t; d = rotl(d, 45)
//   def stream(seed, n):
//       sm = splitmix64(seed)
//       lanes = [xoshiro256pp([next(sm) for _ in range(4)]) for _ in range(16)]
//       out = bytearray()
//       while len(out) < n:
//           for lane in lanes: out += next(lane).to_bytes(8, "little")
//       return bytes(out[:n])
//
// Word i is int.from_bytes(stream(seed, 1000000)[8 * i:8 * i + 8], "little"),
// the checksum zlib.crc32(stream(seed, 1000000)).
struct KnownStream {
  std::uint64_t seed;
  std::vector<std::uint64_t> firstWords;  // from the start: step 0, lanes 0-15, then step 1
  std::uint64_t step999Lane7;             // word 999 * 16 + 7
  std::uint32_t crc32;  // of the first 1,000,000 bytes: 7,812 whole steps and half of one
};

const KnownStream kKnownStreams[] = {
    {0,
     {0x53175d61490b23dfULL, 0x6dc6e8fa3d98d369ULL, 0xf7090b451e4a6712ULL, 0x71dd8cedf3c149eaULL,
      0x41114da875fcb45cULL, 0x5bc74f2c21a3443cULL, 0x22b592f8b1cf99b9ULL, 0x681f3dde524999ffULL,
      0xca6c8268031eab2bULL, 0x2bd2293ed82337fcULL, 0x83f71a92585e67d6ULL, 0x926a566793867f03ULL,
      0xd27a0f6acd4d2931ULL, 0xbfc52e3e129456a2ULL, 0x3fe58feb8616111aULL, 0x1fe44be858c444f4ULL,
      0x61da6f3dc380d507ULL, 0xa0e529076a07d5b9ULL, 0xa47e0d31f91d90a1ULL, 0xb5c265986155ce35ULL,
      0x57d7f11257dd092cULL, 0x32b382bbfe085676ULL, 0x0fdbd8cebfcf06ceULL, 0x965c3a062f46ee99ULL,
      0x465ec2a8a5957965ULL, 0xc4cfb635a26bb533ULL, 0x53fd7a70c9569073ULL, 0xa987df7d35183f67ULL,
      0xe0d5bfb290eb1623ULL, 0xba8fda2feda638cfULL, 0x2cdd9f29a589a460ULL, 0x2e155ad67198bbecULL},
     0xc8ce58297b489ae1ULL,
     0x15158df0},
    // A seed taken from the clock, as the program takes it.
    {1718000000000000000ULL,
     {0x1858f00999a181c5ULL, 0xdbea52ec5592131dULL, 0x5c9086aa21266bf7ULL, 0x3ee94ddb6d0fc110ULL,
      0xa15e8681be39f4deULL, 0x1bf6d55e7729d473ULL, 0x6b561de069c4b9ecULL, 0xf86c3f795765a1deULL,
      0x18076a3fab828460ULL, 0x38ada271d64ca7b6ULL, 0xd9d5a4b33d049931ULL, 0x4f335256d9de6494ULL,
      0x9402120f23472659ULL, 0x4938b7d716536e1cULL, 0x8f635a1e7c68dc5bULL, 0x3b08aaec1bdeff1dULL,
      0x18fc96431ff5fa60ULL},
     0x9bf0903e4dd4168eULL,
     0x2b3f63c6},
};

class RandomFillPathTest : public RandomFillTest,
                           public ::testing::WithParamInterface<const char*> {};

// Each vector path must give the portable path's bytes, for any size and any
// alignment of the buffer, and keep doing so across calls.
class VectorPathTest : public RandomFillPathTest {};

TEST_P(VectorPathTest, SameBytesAsPortable) {
  if (!setRandomFillPath(GetParam())) GTEST_SKIP() << "CPU lacks " << GetParam();

  struct Case {
    std::size_t n;
    std::size_t offset;
  };
  const Case cases[] = {
      {0, 0},
      {1, 0},
      {7, 3},
      {8, 0},
      {31, 1},
      {33, 5},
      {63, 0},
      {64, 0},
      {65, 9},
      {127, 2},
      {128, 0},
      {129, 4},
      {4096, 0},
      {4096, 1},
      {4100, 7},
      // Beyond the stretch the one-group-at-a-time paths go over at once.
      {16384, 0},
      {16384 + 128 * 3 + 70, 5},
      {blockBytes, 0},
      {blockBytes, 3},
      {blockBytes - 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("n=" + std::to_string(c.n) + " offset=" + std::to_string(c.offset));
    // Two calls each, so the state carried from one call to the next is
    // compared too.
    const std::uint64_t seed = 1700000000123456789ULL + c.n;
    ASSERT_TRUE(setRandomFillPath("portable"));
    seedRandom(seed);
    const Bytes expectedFirst = guardedFill(c.n, c.offset);
    const Bytes expectedSecond = guardedFill(c.n, c.offset);

    ASSERT_TRUE(setRandomFillPath(GetParam()));
    seedRandom(seed);
    const Bytes first = guardedFill(c.n, c.offset);
    const Bytes second = guardedFill(c.n, c.offset);
    EXPECT_TRUE(first == expectedFirst);
    EXPECT_TRUE(second == expectedSecond);
  }
}

// Every path gives the known stream, a partial last step included.
TEST_P(RandomFillPathTest, GivesTheKnownStream) {
  if (!setRandomFillPath(GetParam())) GTEST_SKIP() << "CPU lacks " << GetParam();
  for (const KnownStream& known : kKnownStreams) {
    SCOPED_TRACE("seed " + std::to_string(known.seed));
    const Bytes out = randomBytes(known.seed, 1000000);
    for (std::size_t i = 0; i < known.firstWords.size(); ++i) {
      EXPECT_EQ(littleEndian64(&out[i * 8]), known.firstWords[i])
          << "step " << i / 16 << " lane " << i % 16;
    }
    EXPECT_EQ(littleEndian64(&out[(999 * 16 + 7) * 8]), known.step999Lane7);
    EXPECT_EQ(crc32Of(out), known.crc32);
  }
}

// Each path writes exactly n bytes, and they are the start of the stream.
TEST_P(RandomFillPathTest, SmallSizesFillExactlyN) {
  if (!setRandomFillPath(GetParam())) GTEST_SKIP() << "CPU lacks " << GetParam();
  const Bytes whole = randomBytes(42, 8192);
  for (std::size_t n : {0, 1, 7, 8, 31, 33, 4096}) {
    for (std::size_t offset : {0, 1, 6}) {
      seedRandom(42);
      const Bytes got = guardedFill(n, offset);
      EXPECT_TRUE(std::equal(got.begin(), got.end(), whole.begin()))
          << "n=" << n << " offset=" << offset;
    }
  }
}

// Each instance named by its path: "AllPaths/RandomFillPathTest.X/avx2".
std::string pathName(const ::testing::TestParamInfo<const char*>& info) { return info.param; }
#if defined(__x86_64__) || defined(__i386__)
INSTANTIATE_TEST_SUITE_P(AllPaths, RandomFillPathTest,
                         ::testing::Values("portable", "avx2", "avx512"), pathName);
INSTANTIATE_TEST_SUITE_P(VectorPaths, VectorPathTest, ::testing::Values("avx2", "avx512"),
                         pathName);
#else
// Elsewhere the portable path is the only one.
INSTANTIATE_TEST_SUITE_P(AllPaths, RandomFillPathTest, ::testing::Values("portable"), pathName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(VectorPathTest);
#endif

#if defined(__x86_64__) || defined(__i386__)
// The CPU's features as the kernel lists them in /proc/cpuinfo, read apart
// from the program's own detection; empty where there is no such list.
std::set<std::string> cpuFlags() {
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("flags", 0) != 0) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    std::set<std::string> flags;
    for (std::string w; words >> w;) flags.insert(w);
    return flags;
  }
  return {};
}
#endif

// Unless forced, the fastest path the CPU can run is in use; a path the CPU
// cannot run, or an unknown name, is refused and the path stays as it was.
TEST_F(RandomFillTest, PathSelection) {
#if defined(__x86_64__) || defined(__i386__)
  const std::set<std::string> flags = cpuFlags();
  if (flags.empty()) GTEST_SKIP() << "no CPU flags in /proc/cpuinfo";
  const bool avx512 = flags.count("avx512f") > 0;
  const bool avx2 = flags.count("avx2") > 0;
#else
  const bool avx512 = false;
  const bool avx2 = false;
#endif
  EXPECT_STREQ(randomFillPath(), avx512 ? "avx512" : avx2 ? "avx2" : "portable");

  ASSERT_TRUE(setRandomFillPath("portable"));
  EXPECT_STREQ(randomFillPath(), "portable");
  EXPECT_EQ(setRandomFillPath("avx2"), avx2);
  EXPECT_STREQ(randomFillPath(), avx2 ? "avx2" : "portable");
  EXPECT_EQ(setRandomFillPath("avx512"), avx512);
  EXPECT_STREQ(randomFillPath(), avx512 ? "avx512" : avx2 ? "avx2" : "portable");

  ASSERT_TRUE(setRandomFillPath("portable"));
  for (const char* unknown : {"sse9", "bogus", "", "portable "}) {
    EXPECT_FALSE(setRandomFillPath(unknown)) << '"' << unknown << '"';
  }
  EXPECT_FALSE(setRandomFillPath(nullptr));
  EXPECT_STREQ(randomFillPath(), "portable");
}

TEST(RandomFillSeeds, SameSeedRepeatsTheStream) {
  EXPECT_TRUE(randomBytes(99, 100000) == randomBytes(99, 100000));
}

// Seeds taken from the clock one apart must give streams that share
// nothing: about half of all bits differ, in every lane.
TEST(RandomFillSeeds, NearbySeedsGiveUnrelatedStreams) {
  const std::uint64_t now = 1718000000000000000ULL;
  const std::pair<std::uint64_t, std::uint64_t> pairs[] = {
      {0, 1},
      {now, now + 1},
      {now, now + 1000},
      {now, now ^ (1ULL << 63)},
      {now, now + 0x9e3779b97f4a7c15ULL},  // the SplitMix64 counter step
  };
  constexpr std::size_t n = 1 * mib;
  for (const auto& [a, b] : pairs) {
    const Bytes x = randomBytes(a, n);
    const Bytes y = randomBytes(b, n);
    // 8 Mbit, half expected to differ; the standard deviation is ~1450 bits.
    const double bits = static_cast<double>(differingBits(x, y));
    EXPECT_NEAR(bits / (n * 8.0), 0.5, 0.001) << a << " vs " << b;
    // Per lane, so one lane copied between seeds cannot hide among the rest.
    for (std::size_t lane = 0; lane < 16; ++lane) {
      std::size_t same = 0;
      for (std::size_t i = lane * 8; i < n; i += 128) {
        same += std::memcmp(&x[i], &y[i], 8) == 0;
      }
      EXPECT_EQ(same, 0u) << a << " vs " << b << " lane " << lane;
    }
  }
}

TEST(RandomFillStream, ConsecutiveCallsDiffer) {
  for (std::size_t n : {8, 64, 4096}) {
    seedRandom(7);
    Bytes a(n), b(n);
    fillRandom(a.data(), n);
    fillRandom(b.data(), n);
    EXPECT_TRUE(a != b) << "n=" << n;
  }
}

// A 10 MiB block is what one file write takes; none may come back later in
// the stream, whole or shifted by a step.
TEST(RandomFillStream, NoBlockRepeats) {
  seedRandom(2024);
  std::vector<Bytes> blocks(3, Bytes(blockBytes));
  for (Bytes& b : blocks) fillRandom(b.data(), b.size());
  constexpr std::size_t probe = 4096;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    for (std::size_t j = i + 1; j < blocks.size(); ++j) {
      EXPECT_TRUE(blocks[i] != blocks[j]) << i << " and " << j;
      // The start of the later block at no 64-byte step of the earlier one.
      bool found = false;
      for (std::size_t at = 0; at + probe <= blockBytes && !found; at += 64) {
        found = std::memcmp(&blocks[i][at], blocks[j].data(), probe) == 0;
      }
      EXPECT_FALSE(found) << "block " << j << " starts inside block " << i;
    }
  }
}

#ifdef BRIMFOLD_HAVE_ZLIB
// A cross build without the target's zlib (arm64 here) leaves this out.
TEST(RandomFillQuality, DoesNotCompress) {
  const Bytes data = randomBytes(31337, 16 * mib);
  uLongf packedSize = compressBound(data.size());
  Bytes packed(packedSize);
  ASSERT_EQ(compress2(packed.data(), &packedSize, data.data(), data.size(), 6), Z_OK);
  const double ratio = static_cast<double>(packedSize) / data.size();
  EXPECT_GT(ratio, 0.999);
}
#endif

// Chi-square of the byte histogram, 255 degrees of freedom: mean 255,
// standard deviation ~22.6. The bounds sit more than four deviations out.
TEST(RandomFillQuality, ByteHistogramIsUniform) {
  for (std::uint64_t seed : {1ULL, 1718000000000000000ULL}) {
    const Bytes data = randomBytes(seed, 16 * mib);
    std::array<std::size_t, 256> counts{};
    for (std::uint8_t b : data) ++counts[b];
    const double expected = data.size() / 256.0;
    double chi2 = 0;
    for (std::size_t c : counts) {
      const double d = static_cast<double>(c) - expected;
      chi2 += d * d / expected;
    }
    EXPECT_GT(chi2, 150.0) << "seed " << seed;
    EXPECT_LT(chi2, 380.0) << "seed " << seed;
  }
}

}  // namespace
