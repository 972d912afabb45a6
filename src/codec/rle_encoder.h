#pragma once
// The run-length layer of the squeezer: file bytes to the symbol stream (see
// docs/squeezed-format.md, "Run-length layer").
//
// Every 90 byte becomes 90 00 and never belongs to a run. Other bytes form runs
// of equal bytes, cut into pieces of at most 255; a piece of n bytes X becomes X
// (n = 1), X X (n = 2) or X 90 n (n >= 3). The stream ends with the end symbol.
// This is the same symbol stream as the four-state encoder (start, after byte,
// send next, send count) produces; the tests hold that encoder as the reference.
//
// The encoder works on whole blocks, so the counting and packing passes run in
// tight loops; a run may go on across block boundaries.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "codec/squeezed_format.h"

namespace fw::sq {

class RunLengthEncoder {
 public:
  /// Back to the start of a file.
  void Reset() {
    run_byte_ = 0;
    run_length_ = 0;
  }

  /// Feeds `n` bytes; `emit(int symbol)` is called for each symbol that is
  /// complete, and `emit.Literals(p, k)` for a span of k bytes that are each a
  /// symbol of their own. A run that reaches the end of the bytes stays open.
  template <class Emit>
  void Feed(const uint8_t* p, size_t n, Emit&& emit) {
    size_t i = 0;
    if (run_length_ != 0) {
      // Go on with the run left open by the last block, never past 255 bytes.
      const size_t room = 255 - run_length_;
      const size_t stop = room < n ? room : n;
      i = RunEnd(p, 0, stop, run_byte_);
      run_length_ += static_cast<unsigned>(i);
      if (i == n && run_length_ < 255) return;
      FlushRun(emit);
    }
    while (i < n) {
      // Most bytes are symbols of their own and go out as one span: every byte
      // up to the first marker or the first run of three or more. A run of two
      // stays inside the span, as it is two plain symbols either way. The last
      // two bytes of the block may start a run that goes on in the next one, so
      // they are left to the run step below.
      const size_t k = SpanEnd(p, i, n);
      if (k > i) {
        emit.Literals(p + i, k - i);
        i = k;
      }
      if (i == n) break;
      const uint8_t b = p[i];
      if (b == kRunMarker) {
        emit(kRunMarker);
        emit(0);
        ++i;
        continue;
      }
      const size_t limit = i + 255 < n ? i + 255 : n;
      const size_t j = RunEnd(p, i + 1, limit, b);
      run_byte_ = b;
      run_length_ = static_cast<unsigned>(j - i);
      i = j;
      // A run that reaches the end of the bytes may go on in the next block.
      if (i == n && run_length_ < 255) return;
      FlushRun(emit);
    }
  }

  /// Closes the open run and emits the end symbol.
  template <class Emit>
  void Finish(Emit&& emit) {
    FlushRun(emit);
    emit(kEndSymbol);
  }

 private:
  // The first j >= i, below limit, where p[j] is not b; else limit. Eight bytes
  // at a time: runs of spaces and zeros are often long.
  static size_t RunEnd(const uint8_t* p, size_t j, size_t limit, uint8_t b) {
    const uint64_t pattern = 0x0101010101010101ull * b;
    while (j + 8 <= limit) {
      uint64_t w;
      std::memcpy(&w, p + j, 8);
      const uint64_t diff = w ^ pattern;
      if (diff != 0) {
        if constexpr (std::endian::native == std::endian::little) {
          return j + static_cast<size_t>(__builtin_ctzll(diff) >> 3);
        } else {
          return j + static_cast<size_t>(__builtin_clzll(diff) >> 3);
        }
      }
      j += 8;
    }
    while (j < limit && p[j] == b) ++j;
    return j;
  }

  // The first k >= i, below n - 2, where p[k] is a marker or p[k], p[k + 1] and
  // p[k + 2] are equal; else n - 2 (or i when fewer bytes are left).
  static size_t SpanEnd(const uint8_t* p, size_t i, size_t n) {
    if (n < 2 || i + 2 >= n) return i;
    const size_t last = n - 2;
    size_t k = i;
#if defined(__SSE2__)
    // Sixteen at a time.
    const __m128i marker = _mm_set1_epi8(static_cast<char>(kRunMarker));
    while (k + 18 <= n) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + 1));
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + 2));
      const __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(a, marker),
                                        _mm_and_si128(_mm_cmpeq_epi8(a, b), _mm_cmpeq_epi8(b, c)));
      const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stop));
      if (mask != 0) return k + static_cast<unsigned>(__builtin_ctz(mask));
      k += 16;
    }
#endif
    while (k < last && p[k] != kRunMarker && !(p[k] == p[k + 1] && p[k] == p[k + 2])) ++k;
    return k;
  }

  template <class Emit>
  void FlushRun(Emit& emit) {
    switch (run_length_) {
      case 0:
        return;
      case 1:
        emit(run_byte_);
        break;
      case 2:
        emit(run_byte_);
        emit(run_byte_);
        break;
      default:
        emit(run_byte_);
        emit(kRunMarker);
        emit(static_cast<int>(run_length_));
        break;
    }
    run_length_ = 0;
  }

  uint8_t run_byte_ = 0;
  unsigned run_length_ = 0;
};

}  // namespace fw::sq
