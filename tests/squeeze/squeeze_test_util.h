#pragma once
// Small builders shared by the codec tests: byte vectors from text, squeezed files
// made from a chosen symbol stream, and seeded test data.

#include <cstdint>
#include <random>
#include <span>
#include <string_view>
#include <vector>

#include "codec/bit_packer.h"
#include "codec/huffman_tree.h"
#include "codec/memory_streams.h"
#include "codec/output_buffer.h"
#include "codec/squeeze_header.h"

namespace fw_test {

inline std::vector<uint8_t> Bytes(std::string_view text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

/// A squeezed file whose code stream holds exactly `symbols` (add 256 yourself
/// for a proper end), coded with the tree the squeezer would build for them.
inline std::vector<uint8_t> SqueezedFromSymbols(const std::vector<int>& symbols,
                                                std::string_view name, uint16_t checksum) {
  static fw::sq::HuffmanTree tree;
  static fw::sq::OutputBuffer out;
  uint64_t counts[fw::sq::kSymbolCount] = {};
  counts[fw::sq::kEndSymbol] = 1;
  for (int s : symbols) ++counts[s];
  tree.SetCounts(counts);
  tree.Build(nullptr, nullptr);
  fw::sq::MemorySink sink;
  out.Attach(&sink);
  fw::sq::WriteSqueezeHeader(out, checksum, name, tree);
  fw::sq::BitPacker packer(out);
  for (int s : symbols) packer.Put(tree.code(s), tree.code_length(s));
  packer.Finish();
  out.Flush();
  return sink.bytes;
}

/// Seeded test data of a few kinds: uniform bytes, skewed text-like bytes, long
/// runs, and many run markers.
inline std::vector<uint8_t> SeededData(uint32_t seed, size_t size, int kind) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v;
  v.reserve(size);
  while (v.size() < size) {
    switch (kind % 4) {
      case 0:
        v.push_back(static_cast<uint8_t>(rng()));
        break;
      case 1: {
        std::geometric_distribution<int> g(0.08);
        v.push_back(static_cast<uint8_t>(' ' + g(rng) % 90));
        break;
      }
      case 2: {
        const uint8_t b = static_cast<uint8_t>(rng() % 4 == 0 ? 0x90 : rng() % 6);
        const size_t n = 1 + rng() % 600;
        for (size_t i = 0; i < n && v.size() < size; ++i) v.push_back(b);
        break;
      }
      default:
        v.push_back(rng() % 3 == 0 ? 0x90 : static_cast<uint8_t>(rng() % 8));
        break;
    }
  }
  return v;
}

}  // namespace fw_test
