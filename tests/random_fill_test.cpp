#include "random_fill.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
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

// The published xoshiro256++ and SplitMix64 (Blackman and Vigna), written
// out independently of the generator under test.
struct Xoshiro256pp {
  std::uint64_t s[4];

  static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

  std::uint64_t next() {
    const std::uint64_t result = rotl(s[0] + s[3], 23) + s[0];
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
  }
};

std::uint64_t referenceSplitMix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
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

TEST(SplitMix64Reference, MatchesPublishedFirstOutputs) {
  // Anchors the reference itself: the first outputs of SplitMix64 from 0.
  std::uint64_t x = 0;
  EXPECT_EQ(referenceSplitMix64(x), 0xe220a8397b1dcdafULL);
  EXPECT_EQ(referenceSplitMix64(x), 0x6e789e6aa1b965f4ULL);
  EXPECT_EQ(referenceSplitMix64(x), 0x06c45d188009454fULL);
}

// The stream is sixteen xoshiro256++ generators interleaved 64 bits at a
// time, lane j seeded with SplitMix64 outputs 4j..4j+3.
TEST_F(RandomFillTest, PortableLanesFollowReferenceXoshiro256pp) {
  ASSERT_TRUE(setRandomFillPath("portable"));
  constexpr int lanes = 16;
  constexpr std::size_t steps = 1000;
  const std::uint64_t seed = 0x0123456789abcdefULL;

  std::uint64_t x = seed;
  std::array<Xoshiro256pp, lanes> reference{};
  for (auto& lane : reference) {
    for (auto& word : lane.s) word = referenceSplitMix64(x);
  }

  const Bytes out = randomBytes(seed, steps * lanes * 8);
  for (std::size_t step = 0; step < steps; ++step) {
    for (int j = 0; j < lanes; ++j) {
      const std::uint64_t expected = reference[j].next();
      const std::uint64_t got = littleEndian64(&out[(step * lanes + j) * 8]);
      ASSERT_EQ(got, expected) << "step " << step << " lane " << j;
    }
  }
}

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

INSTANTIATE_TEST_SUITE_P(AllPaths, RandomFillPathTest,
                         ::testing::Values("portable", "avx2", "avx512"));
INSTANTIATE_TEST_SUITE_P(VectorPaths, VectorPathTest, ::testing::Values("avx2", "avx512"));

TEST_F(RandomFillTest, PathSelection) {
  EXPECT_FALSE(setRandomFillPath("sse9"));
  EXPECT_FALSE(setRandomFillPath(nullptr));
  // Unless forced, the fastest path the CPU runs is in use.
  const std::string best = randomFillPath();
  std::string fastest;
  for (const char* name : {"avx512", "avx2", "portable"}) {
    if (setRandomFillPath(name)) {
      fastest = name;
      break;
    }
  }
  EXPECT_EQ(best, fastest);
  ASSERT_TRUE(setRandomFillPath("portable"));
  EXPECT_STREQ(randomFillPath(), "portable");
  // A failed switch keeps the path in use.
  EXPECT_FALSE(setRandomFillPath("bogus"));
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

TEST(RandomFillQuality, DoesNotCompress) {
  const Bytes data = randomBytes(31337, 16 * mib);
  uLongf packedSize = compressBound(data.size());
  Bytes packed(packedSize);
  ASSERT_EQ(compress2(packed.data(), &packedSize, data.data(), data.size(), 6), Z_OK);
  const double ratio = static_cast<double>(packedSize) / data.size();
  EXPECT_GT(ratio, 0.999);
}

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
