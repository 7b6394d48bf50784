#include "random_fill.h"

#include <cstring>
#include <iterator>

// The vector paths are written with x86 intrinsics; elsewhere (arm64 among
// others) the portable path is the only one, and it gives the same bytes.
#if defined(__x86_64__) || defined(__i386__)
#define BRIMFOLD_X86_PATHS 1
#include <immintrin.h>
#endif

namespace {

// Sixteen independent xoshiro256++ generators run side by side, as two
// groups of eight. One step of all sixteen gives 128 bytes: lane 0's 64-bit
// output (little-endian) first, then lane 1's, and so on. A group's state
// words fill one AVX-512 register or two AVX2 registers each. Each step of a
// lane depends on its previous one, so one group alone keeps the vector
// units waiting on that chain; the AVX-512 path steps both groups together
// and gets about half as much again out of them. The other paths step one
// group at a time over a stretch of the output. Every path produces exactly
// the bytes of the plain one.
constexpr int kGroupLanes = 8;
constexpr int kGroupCount = 2;
constexpr int kLaneCount = kGroupLanes * kGroupCount;
constexpr std::size_t kGroupBytes = kGroupLanes * sizeof(std::uint64_t);
constexpr std::size_t kStepBytes = kLaneCount * sizeof(std::uint64_t);

// The paths that go one group at a time do so over this many steps, so that
// the stretch of output they go over twice stays in the first-level cache.
constexpr std::size_t kStretchSteps = 128;

// State word w of lane j is words[w][j], so each word of a group can be
// loaded as one vector.
struct LaneState {
  alignas(64) std::uint64_t words[4][kLaneCount];
};

constexpr std::uint64_t splitMix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Lane j takes the SplitMix64 outputs 4j..4j+3 as its state, so lanes are
// unrelated to each other, and seeds that differ by little give unrelated
// lanes too: SplitMix64 runs its counter in steps of an odd 64-bit constant.
constexpr LaneState seededState(std::uint64_t seed) {
  LaneState s{};
  for (int j = 0; j < kLaneCount; ++j) {
    for (int w = 0; w < 4; ++w) s.words[w][j] = splitMix64(seed);
  }
  return s;
}

constinit LaneState state = seededState(0);

inline std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// Steps one group of lanes, writing its 64 bytes of each step at the
// group's place in the step. Kept in plain loops over the lanes so the
// compiler can vectorise it with whatever the baseline target offers (SSE2
// on x86-64, Advanced SIMD on arm64).
void stepGroupPortable(std::uint8_t* out, std::size_t steps, int group) {
  const int first = group * kGroupLanes;
  // Local copies: the compiler need not assume that out aliases the state.
  std::uint64_t s0[kGroupLanes], s1[kGroupLanes], s2[kGroupLanes], s3[kGroupLanes];
  std::memcpy(s0, state.words[0] + first, sizeof s0);
  std::memcpy(s1, state.words[1] + first, sizeof s1);
  std::memcpy(s2, state.words[2] + first, sizeof s2);
  std::memcpy(s3, state.words[3] + first, sizeof s3);
  out += group * kGroupBytes;
  for (; steps > 0; --steps, out += kStepBytes) {
    std::uint64_t result[kGroupLanes];
    // g++ keeps the lane arrays in registers only when this loop is
    // unrolled; clang does better on its own.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC unroll 8
#endif
    for (int j = 0; j < kGroupLanes; ++j) {
      result[j] = rotl(s0[j] + s3[j], 23) + s0[j];
      const std::uint64_t t = s1[j] << 17;
      s2[j] ^= s0[j];
      s3[j] ^= s1[j];
      s1[j] ^= s2[j];
      s0[j] ^= s3[j];
      s2[j] ^= t;
      s3[j] = rotl(s3[j], 45);
    }
    std::memcpy(out, result, kGroupBytes);
  }
  std::memcpy(state.words[0] + first, s0, sizeof s0);
  std::memcpy(state.words[1] + first, s1, sizeof s1);
  std::memcpy(state.words[2] + first, s2, sizeof s2);
  std::memcpy(state.words[3] + first, s3, sizeof s3);
}

// Goes over the output a stretch at a time, each group in turn.
template <void (*stepGroup)(std::uint8_t*, std::size_t, int)>
void generateByGroups(std::uint8_t* out, std::size_t steps) {
  while (steps > 0) {
    const std::size_t n = steps < kStretchSteps ? steps : kStretchSteps;
    for (int group = 0; group < kGroupCount; ++group) stepGroup(out, n, group);
    out += n * kStepBytes;
    steps -= n;
  }
}

void generatePortable(std::uint8_t* out, std::size_t steps) {
  generateByGroups<stepGroupPortable>(out, steps);
}

#ifdef BRIMFOLD_X86_PATHS

template <int k>
__attribute__((target("avx2"), always_inline)) inline __m256i rotlAvx2(__m256i x) {
  return _mm256_or_si256(_mm256_slli_epi64(x, k), _mm256_srli_epi64(x, 64 - k));
}

// One xoshiro256++ step of four lanes. Always inlined: on 64-bit Windows
// the stack is only 16-byte aligned, and a ymm value passed through memory
// could be accessed with an aligned move.
__attribute__((target("avx2"), always_inline)) inline __m256i stepAvx2(__m256i& s0, __m256i& s1,
                                                                       __m256i& s2, __m256i& s3) {
  const __m256i result = _mm256_add_epi64(rotlAvx2<23>(_mm256_add_epi64(s0, s3)), s0);
  const __m256i t = _mm256_slli_epi64(s1, 17);
  s2 = _mm256_xor_si256(s2, s0);
  s3 = _mm256_xor_si256(s3, s1);
  s1 = _mm256_xor_si256(s1, s2);
  s0 = _mm256_xor_si256(s0, s3);
  s2 = _mm256_xor_si256(s2, t);
  s3 = rotlAvx2<45>(s3);
  return result;
}

__attribute__((target("avx2"), always_inline)) inline __m256i loadAvx2(const std::uint64_t* p) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"), always_inline)) inline void storeAvx2(std::uint64_t* p, __m256i v) {
  _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
}

// Two groups would take all sixteen ymm registers for their state alone, so
// this path steps one group at a time.
__attribute__((target("avx2"))) void stepGroupAvx2(std::uint8_t* out, std::size_t steps,
                                                   int group) {
  const int first = group * kGroupLanes;
  // Lanes 0-3 of the group in the "a" registers, lanes 4-7 in the "b" ones.
  __m256i a0 = loadAvx2(state.words[0] + first), b0 = loadAvx2(state.words[0] + first + 4);
  __m256i a1 = loadAvx2(state.words[1] + first), b1 = loadAvx2(state.words[1] + first + 4);
  __m256i a2 = loadAvx2(state.words[2] + first), b2 = loadAvx2(state.words[2] + first + 4);
  __m256i a3 = loadAvx2(state.words[3] + first), b3 = loadAvx2(state.words[3] + first + 4);
  out += group * kGroupBytes;
  for (; steps > 0; --steps, out += kStepBytes) {
    const __m256i ra = stepAvx2(a0, a1, a2, a3);
    const __m256i rb = stepAvx2(b0, b1, b2, b3);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), ra);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), rb);
  }
  storeAvx2(state.words[0] + first, a0);
  storeAvx2(state.words[0] + first + 4, b0);
  storeAvx2(state.words[1] + first, a1);
  storeAvx2(state.words[1] + first + 4, b1);
  storeAvx2(state.words[2] + first, a2);
  storeAvx2(state.words[2] + first + 4, b2);
  storeAvx2(state.words[3] + first, a3);
  storeAvx2(state.words[3] + first + 4, b3);
}

void generateAvx2(std::uint8_t* out, std::size_t steps) {
  generateByGroups<stepGroupAvx2>(out, steps);
}

// The all-lanes masks pick the zeroing forms; the unmasked intrinsics trip a
// false -Wmaybe-uninitialized in g++ 12's headers. The compiler drops the
// mask, so the instructions are the same.
constexpr __mmask8 kAllLanes = 0xff;

// One xoshiro256++ step of a group of eight lanes.
__attribute__((target("avx512f"), always_inline)) inline __m512i stepAvx512(__m512i& s0,
                                                                            __m512i& s1,
                                                                            __m512i& s2,
                                                                            __m512i& s3) {
  const __m512i result =
      _mm512_add_epi64(_mm512_maskz_rol_epi64(kAllLanes, _mm512_add_epi64(s0, s3), 23), s0);
  const __m512i t = _mm512_maskz_slli_epi64(kAllLanes, s1, 17);
  s2 = _mm512_xor_si512(s2, s0);
  s3 = _mm512_xor_si512(s3, s1);
  s1 = _mm512_xor_si512(s1, s2);
  s0 = _mm512_xor_si512(s0, s3);
  s2 = _mm512_xor_si512(s2, t);
  s3 = _mm512_maskz_rol_epi64(kAllLanes, s3, 45);
  return result;
}

__attribute__((target("avx512f"))) void generateAvx512(std::uint8_t* out, std::size_t steps) {
  // Group 0 in the "a" registers, group 1 in the "b" ones.
  __m512i a0 = _mm512_load_si512(state.words[0]), b0 = _mm512_load_si512(state.words[0] + 8);
  __m512i a1 = _mm512_load_si512(state.words[1]), b1 = _mm512_load_si512(state.words[1] + 8);
  __m512i a2 = _mm512_load_si512(state.words[2]), b2 = _mm512_load_si512(state.words[2] + 8);
  __m512i a3 = _mm512_load_si512(state.words[3]), b3 = _mm512_load_si512(state.words[3] + 8);
  for (; steps > 0; --steps, out += kStepBytes) {
    const __m512i ra = stepAvx512(a0, a1, a2, a3);
    const __m512i rb = stepAvx512(b0, b1, b2, b3);
    _mm512_storeu_si512(out, ra);
    _mm512_storeu_si512(out + kGroupBytes, rb);
  }
  _mm512_store_si512(state.words[0], a0);
  _mm512_store_si512(state.words[0] + 8, b0);
  _mm512_store_si512(state.words[1], a1);
  _mm512_store_si512(state.words[1] + 8, b1);
  _mm512_store_si512(state.words[2], a2);
  _mm512_store_si512(state.words[2] + 8, b2);
  _mm512_store_si512(state.words[3], a3);
  _mm512_store_si512(state.words[3] + 8, b3);
}

bool cpuHasAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f");
}

bool cpuHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

#endif  // BRIMFOLD_X86_PATHS

bool cpuHasBaseline() { return true; }

struct FillPath {
  const char* name;
  void (*generate)(std::uint8_t* out, std::size_t steps);
  bool (*cpuCanRun)();
};

// Fastest first.
constexpr FillPath kFillPaths[] = {
#ifdef BRIMFOLD_X86_PATHS
    {"avx512", generateAvx512, cpuHasAvx512},
    {"avx2", generateAvx2, cpuHasAvx2},
#endif
    {"portable", generatePortable, cpuHasBaseline},
};

const FillPath* bestPath() {
  for (const FillPath& p : kFillPaths) {
    if (p.cpuCanRun()) return &p;
  }
  return &kFillPaths[std::size(kFillPaths) - 1];
}

const FillPath*& activePath() {
  static const FillPath* active = bestPath();
  return active;
}

}  // namespace

void seedRandom(std::uint64_t seed) { state = seededState(seed); }

void fillRandom(std::uint8_t* buf, std::size_t n) {
  const FillPath& path = *activePath();
  const std::size_t whole = n / kStepBytes;
  const std::size_t rest = n % kStepBytes;
  path.generate(buf, whole);
  if (rest > 0) {
    // The bytes of this step past n are dropped; the next call starts on a
    // fresh step.
    alignas(64) std::uint8_t last[kStepBytes];
    path.generate(last, 1);
    std::memcpy(buf + whole * kStepBytes, last, rest);
  }
}

const char* randomFillPath() { return activePath()->name; }

bool setRandomFillPath(const char* name) {
  if (name == nullptr) return false;
  for (const FillPath& p : kFillPaths) {
    if (std::strcmp(name, p.name) == 0) {
      if (!p.cpuCanRun()) return false;
      activePath() = &p;
      return true;
    }
  }
  return false;
}
