#pragma once
// Writing and reading the header of a squeezed file: magic, checksum, stored
// name, node count and node table (see docs/squeezed-format.md, "Header" and
// "Node table").

#include <array>
#include <cstdint>
#include <string_view>

#include "codec/huffman_tree.h"
#include "codec/input_buffer.h"
#include "codec/output_buffer.h"
#include "codec/squeezed_format.h"

namespace fw::sq {

/// The node table as stored: two child values per node, first for a 0 bit.
/// A value v >= 0 is a node index; v < 0 is the leaf of symbol -(v + 1).
struct NodeTable {
  int count = 0;  // N, 0..256
  std::array<std::array<int16_t, 2>, kMaxNodes> child{};
};

/// What the unsqueezer learns from a header.
struct SqueezeHeader {
  uint16_t checksum = 0;
  char name[kMaxStoredName + 1] = {};  // NUL-terminated
  int name_length = 0;
  NodeTable table;
};

enum class HeaderStatus {
  kOk,
  kNotSqueezed,   // fewer than 2 bytes, or the first word is not the magic
  kBadNodeCount,  // N below 0 or above 256
  kDamaged,       // cut short after the magic, or a table that points outside itself
  kNameTooLong,   // no zero byte within 64 bytes of name
  kReadFailed,    // a block read of the input failed
};

/// The stored form of an input name: a leading drive prefix ("A:") is dropped.
std::string_view StoredNameOf(std::string_view input_name);

/// Writes magic, checksum, stored name and node table for a built tree.
/// False when a block write failed.
bool WriteSqueezeHeader(OutputBuffer& out, uint16_t checksum, std::string_view input_name,
                        const HuffmanTree& tree);

/// Reads a header from the start of `in`. On kOk the table is complete and safe
/// to decode with: every child index is below N and every leaf is a symbol 0..256.
/// With N = 0 node 0 holds two end-symbol children.
HeaderStatus ReadSqueezeHeader(InputBuffer& in, SqueezeHeader& header);

}  // namespace fw::sq
