#pragma once
// Turns terminal bytes into DOS key codes, apart from the I/O, so that the
// decoding can be tested on its own.

#include <cstdint>
#include <string_view>

namespace dos {

/// Result of feeding the bytes seen so far.
struct KeyDecode {
  enum Status { kKeys, kNeedMore, kDropped } status;
  int consumed;     // bytes used from the input
  uint8_t keys[2];  // kKeys: one or two DOS codes (0 + scan code for extended keys)
  int nkeys;
};

/// Decodes the start of `bytes`. `more_may_follow` is false when no further byte
/// can arrive in time (the ESC wait ran out, or the input ended): then a lone ESC
/// is the key 1Bh and an unfinished sequence is dropped.
KeyDecode DecodeKey(std::string_view bytes, bool more_may_follow);

}  // namespace dos
