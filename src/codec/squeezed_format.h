#pragma once
// The fixed numbers of the squeezed file format. The layout (header, node table,
// run-length layer, code stream, checksum) is written up in
// docs/squeezed-format.md; every piece of the codec follows that document.

#include <cstdint>

namespace fw::sq {

/// First word of every squeezed file, stored as the bytes 76 FF.
constexpr uint16_t kMagic = 0xFF76;

/// The run-length layer's marker byte: 90 00 is a literal 90, 90 n repeats.
constexpr uint8_t kRunMarker = 0x90;

/// Symbols 0..255 are bytes; 256 ends the code stream.
constexpr int kEndSymbol = 256;
constexpr int kSymbolCount = 257;

/// The stored node table holds at most 256 nodes; a valid count is 0..256.
constexpr int kMaxNodes = 256;

/// The stored name, terminating zero included, fits in 64 bytes.
constexpr int kMaxStoredName = 63;

/// Squeezed and unsqueezed files are read and written in blocks of this size.
constexpr unsigned kBlockSize = 10000;

/// Codes written by the squeezer never exceed this many bits.
constexpr int kMaxCodeLength = 16;

}  // namespace fw::sq
