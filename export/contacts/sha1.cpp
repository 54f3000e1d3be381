#include "contacts/sha1.h"

#include <algorithm>
#include <cstddef>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
#define QUARN_SHA_INSTRUCTIONS 1
#endif

namespace quarn::exporter {
namespace {

// The state after each of `count` blocks of 64 bytes at `blocks`.
using BlockRounds = void (*)(std::uint32_t (&h)[5], const std::uint8_t* blocks, std::size_t count);

std::uint32_t RotateLeft(std::uint32_t x, int n) {
  return x << n | x >> (32 - n);
}

// The rounds unrolled, the schedule in sixteen words that each round past the sixteenth
// overwrites (W[t] = (W[t-3] ^ W[t-8] ^ W[t-14] ^ W[t-16]) <<< 1): with the round known at each
// step, its function and constant are fixed and the five words of the state stay in registers
// rather than being moved along an array.
void PortableBlock(std::uint32_t (&h)[5], const std::uint8_t* block) {
  std::uint32_t w[16];
  for (int t = 0; t < 16; ++t) {
    w[t] = static_cast<std::uint32_t>(block[4 * t]) << 24 | block[4 * t + 1] << 16 |
           block[4 * t + 2] << 8 | block[4 * t + 3];
  }
  std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
#pragma GCC unroll 80
  for (int t = 0; t < 80; ++t) {
    if (t >= 16) {
      w[t & 15] = RotateLeft(w[(t - 3) & 15] ^ w[(t - 8) & 15] ^ w[(t - 14) & 15] ^ w[t & 15], 1);
    }
    std::uint32_t f;
    std::uint32_t k;
    if (t < 20) {
      f = (b & c) | (~b & d), k = 0x5A827999;
    } else if (t < 40) {
      f = b ^ c ^ d, k = 0x6ED9EBA1;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d, k = 0xCA62C1D6;
    }
    const std::uint32_t next = RotateLeft(a, 5) + f + e + k + w[t & 15];
    e = d, d = c, c = RotateLeft(b, 30), b = a, a = next;
  }
  h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
}

void PortableBlocks(std::uint32_t (&h)[5], const std::uint8_t* blocks, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) PortableBlock(h, blocks + 64 * i);
}

#ifdef QUARN_SHA_INSTRUCTIONS

// Four rounds of the function of stretch `stretch` (0 to 3), which the instruction takes as an
// immediate.
__attribute__((target("sha,sse4.1"))) inline __m128i FourRounds(__m128i abcd, __m128i e,
                                                                int stretch) {
  switch (stretch) {
    case 0:
      return _mm_sha1rnds4_epu32(abcd, e, 0);
    case 1:
      return _mm_sha1rnds4_epu32(abcd, e, 1);
    case 2:
      return _mm_sha1rnds4_epu32(abcd, e, 2);
    default:
      return _mm_sha1rnds4_epu32(abcd, e, 3);
  }
}

// The rounds with the SHA instructions: each of the 20 groups of four rounds takes four words of
// the schedule, which msg1, a xor and msg2 make from the four groups before it
// (W[t] = (W[t-3] ^ W[t-8] ^ W[t-14] ^ W[t-16]) <<< 1), and the E of its first round, which
// nexte makes from the A four rounds before. The words stand with the first in the top lane.
__attribute__((target("sha,sse4.1"))) void ShaInstructionBlocks(std::uint32_t (&h)[5],
                                                                const std::uint8_t* blocks,
                                                                std::size_t count) {
  const __m128i bigEndian = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h)), 0x1B);
  __m128i e = _mm_set_epi32(static_cast<int>(h[4]), 0, 0, 0);
  for (std::size_t block = 0; block < count; ++block, blocks += 64) {
    const __m128i abcdBefore = abcd;
    const __m128i eBefore = e;
    __m128i w[4];
    __m128i previous = abcd;  // the ABCD of the group before
#pragma GCC unroll 20
    for (int group = 0; group < 20; ++group) {
      __m128i& words = w[group % 4];
      if (group < 4) {
        words = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * group)), bigEndian);
      } else {
        words = _mm_sha1msg2_epu32(
            _mm_xor_si128(_mm_sha1msg1_epu32(words, w[(group + 1) % 4]), w[(group + 2) % 4]),
            w[(group + 3) % 4]);
      }
      const __m128i first =
          group == 0 ? _mm_add_epi32(e, words) : _mm_sha1nexte_epu32(previous, words);
      previous = abcd;
      abcd = FourRounds(abcd, first, group / 5);
    }
    e = _mm_sha1nexte_epu32(previous, eBefore);
    abcd = _mm_add_epi32(abcd, abcdBefore);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(h), _mm_shuffle_epi32(abcd, 0x1B));
  h[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e, 3));
}

// CPUID: SSSE3 and SSE4.1 in leaf 1's ECX (bits 9 and 19), SHA in leaf 7's EBX (bit 29); asked
// directly, as not every compiler's __builtin_cpu_supports knows "sha".
bool HasShaInstructions() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
  const bool sse = (c & (1u << 9)) != 0 && (c & (1u << 19)) != 0;
  if (!sse || __get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
  return (b & (1u << 29)) != 0;
}

BlockRounds FastestRounds() {
  return HasShaInstructions() ? ShaInstructionBlocks : PortableBlocks;
}

#else

BlockRounds FastestRounds() {
  return PortableBlocks;
}

#endif

std::array<std::uint8_t, 20> Digest(std::string_view data, BlockRounds rounds) {
  std::uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  const std::size_t whole = data.size() / 64;
  rounds(h, bytes, whole);
  // The rest, the 0x80 that ends the message and its length in bits: one block or two.
  std::uint8_t tail[128] = {};
  const std::size_t rest = data.size() - 64 * whole;
  std::copy(bytes + 64 * whole, bytes + data.size(), tail);
  tail[rest] = 0x80;
  const std::size_t tailSize = rest < 56 ? 64 : 128;
  const std::uint64_t bits = static_cast<std::uint64_t>(data.size()) * 8;
  for (int i = 0; i < 8; ++i) tail[tailSize - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
  rounds(h, tail, tailSize / 64);
  std::array<std::uint8_t, 20> digest;
  for (int i = 0; i < 20; ++i) {
    digest[i] = static_cast<std::uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
  }
  return digest;
}

}  // namespace

std::array<std::uint8_t, 20> Sha1(std::string_view data) {
  static const BlockRounds kRounds = FastestRounds();
  return Digest(data, kRounds);
}

std::array<std::uint8_t, 20> Sha1Portable(std::string_view data) {
  return Digest(data, PortableBlocks);
}

}  // namespace quarn::exporter
