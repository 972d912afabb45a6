#pragma once
// Turns terminal bytes into DOS key codes, apart from the I/O, so that the
// decoding can be tested on its own.

#include <cstdint>
#include <string_view>

namespace dos {

/// The scan codes of the PC keyboard's cursor and function keys, the second
/// code of their pair.
// clang-format off
enum ScanCode : uint8_t {
  kScanF1 = 0x3B, kScanF2 = 0x3C, kScanF3 = 0x3D, kScanF4 = 0x3E, kScanF5 = 0x3F,
  kScanF6 = 0x40, kScanF7 = 0x41, kScanF8 = 0x42, kScanF9 = 0x43, kScanF10 = 0x44,
  kScanHome = 0x47, kScanUp = 0x48, kScanPgUp = 0x49, kScanLeft = 0x4B, kScanRight = 0x4D,
  kScanEnd = 0x4F, kScanDown = 0x50, kScanPgDn = 0x51, kScanIns = 0x52, kScanDel = 0x53,
  kScanF11 = 0x85, kScanF12 = 0x86,
};
// clang-format on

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
