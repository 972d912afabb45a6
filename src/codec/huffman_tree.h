#pragma once
// The squeezer's code tree (see docs/squeezed-format.md, "How the squeezer builds
// the tree"). Every tie is broken by fixed rules so that the same counts always
// give the same tree, and so the same file bytes:
// - weights are 16-bit, counting stops at 65535, all sums wrap modulo 65536;
// - before each attempt the leaf weights are scaled to a ceiling (65535, then
//   halved for each further attempt) with 16-bit wrap-around;
// - the heap orders trees by weight, then by depth; sifting down prefers the left
//   child on equality and only moves a tree that is strictly greater;
// - a tree with a code longer than 16 bits is rejected and the counts rescaled.

#include <array>
#include <cstdint>

#include "codec/squeezed_format.h"

namespace fw::sq {

class HuffmanTree {
 public:
  static constexpr int kNodeCount = 513;  // 257 leaves, then up to 256 inner nodes
  static constexpr int kNoChild = -1;

  struct Node {
    uint16_t weight = 0;
    uint8_t depth = 0;
    int16_t first = kNoChild;   // taken on a 0 bit
    int16_t second = kNoChild;  // taken on a 1 bit
  };

  /// Clears all 513 nodes and sets the leaf weights from symbol counts, each
  /// capped at 65535.
  void SetCounts(const uint64_t (&counts)[kSymbolCount]);

  /// Scales, builds and assigns codes until every code fits in 16 bits. Calls
  /// `on_rescale` once before each attempt after the first (the caller prints
  /// "rescaling, ").
  void Build(void (*on_rescale)(void*), void* context);

  /// The root node: a leaf index (< 257) only when the end symbol is the only
  /// symbol.
  int root() const { return root_; }
  const Node& node(int i) const { return nodes_[i]; }

  /// Code of a symbol: bit k is the step at depth k (0 = first child).
  uint16_t code(int symbol) const { return code_[symbol]; }
  uint8_t code_length(int symbol) const { return length_[symbol]; }

  // The steps of a build, exposed so the tests can check each one.
  /// Scales the leaf weights to `ceiling` (16-bit wrap-around throughout).
  void Scale(uint16_t ceiling);
  /// Makes the heap of leaves with a non-zero weight and builds the tree from it.
  void BuildTree();
  /// Walks the tree and assigns codes; false when a leaf lies deeper than 16.
  bool AssignCodes();

 private:
  bool Greater(int a, int b) const {
    const Node& x = nodes_[a];
    const Node& y = nodes_[b];
    return x.weight > y.weight || (x.weight == y.weight && x.depth > y.depth);
  }
  void SiftDown(int top, int bottom);
  bool Walk(int node, int level, uint16_t path);

  std::array<Node, kNodeCount> nodes_{};
  std::array<int16_t, kSymbolCount> heap_{};
  int root_ = kEndSymbol;
  std::array<uint16_t, kSymbolCount> code_{};
  std::array<uint8_t, kSymbolCount> length_{};
};

}  // namespace fw::sq
