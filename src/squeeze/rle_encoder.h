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

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "squeeze/squeezed_format.h"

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
      while (i < stop && p[i] == run_byte_) ++i;
      run_length_ += static_cast<unsigned>(i);
      if (i == n && run_length_ < 255) return;
      FlushRun(emit);
    }
    while (i < n) {
      // Most bytes differ from the next one and are symbols of their own; they
      // go out as one span.
      size_t k = i;
      // Eight at a time while no byte equals the next and none is a marker.
      while (k + 9 <= n) {
        uint64_t w, next;
        std::memcpy(&w, p + k, 8);
        std::memcpy(&next, p + k + 1, 8);
        if (HasZeroByte(w ^ next) || HasZeroByte(w ^ 0x9090909090909090ull)) break;
        k += 8;
      }
      while (k + 1 < n && p[k] != p[k + 1] && p[k] != kRunMarker) ++k;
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
      size_t j = i + 1;
      const size_t limit = i + 255 < n ? i + 255 : n;
      while (j < limit && p[j] == b) ++j;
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
  static bool HasZeroByte(uint64_t v) {
    return ((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) != 0;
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
