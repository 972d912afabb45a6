#pragma once
// The sum of a block's bytes, for the squeezed format's checksum (the sum of
// every byte of the file, modulo 65536), sixteen bytes at a time where the
// processor has the instructions for it.

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fw::sq {

/// The sum of the `n` bytes at `p`, modulo 2^32.
inline uint32_t SumBytes(const uint8_t* p, size_t n) {
  uint64_t sum = 0;
  size_t i = 0;
#if defined(__SSE2__)
  // Each step adds the sixteen bytes into two 64-bit lanes.
  __m128i lanes = _mm_setzero_si128();
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    lanes = _mm_add_epi64(lanes, _mm_sad_epu8(v, zero));
  }
  sum = static_cast<uint64_t>(_mm_cvtsi128_si64(lanes)) +
        static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(lanes, lanes)));
#endif
  for (; i < n; ++i) sum += p[i];
  return static_cast<uint32_t>(sum);
}

}  // namespace fw::sq
