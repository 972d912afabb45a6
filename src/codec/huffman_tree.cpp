/*
 * Turns symbol counts into a binary tree and a code of at most 16 bits for each symbol in it.
 * After SetCounts, Build repeats Scale, BuildTree and AssignCodes until the walk accepts the tree.
 * The steps share one node array, so a retry scales the weights the last attempt left, not the
 * original counts.
 */
#include "codec/huffman_tree.h"

#include <utility>

namespace fw::sq {

void HuffmanTree::SetCounts(const uint64_t (&counts)[kSymbolCount]) {
  nodes_.fill(Node{});
  for (int s = 0; s < kSymbolCount; ++s) {
    nodes_[s].weight = counts[s] >= 65535 ? 65535 : static_cast<uint16_t>(counts[s]);
  }
  root_ = kEndSymbol;
}

// The divisor is one more than the number of leaves that do not fit under the ceiling on top of
// the running sum. Smaller non-zero weights are raised to it, or they would divide to 0 and drop
// out of the tree; that changes the sums, hence another pass. With ceiling 65535, weights 40000,
// 40000, 1 give divisor 2 and end as 20000, 20000, 1.
void HuffmanTree::Scale(uint16_t ceiling) {
  uint16_t divisor = 1;
  bool raised = true;
  while (raised) {
    unsigned overflow = 0;
    uint16_t sum = 0;
    for (int s = 0; s < kSymbolCount; ++s) {
      const uint16_t w = nodes_[s].weight;
      if (w > static_cast<uint16_t>(ceiling - sum)) ++overflow;
      sum = static_cast<uint16_t>(sum + w);
    }
    divisor = static_cast<uint16_t>(overflow + 1);
    raised = false;
    for (int s = 0; s < kSymbolCount; ++s) {
      uint16_t& w = nodes_[s].weight;
      if (w > 0 && w < divisor) {
        w = divisor;
        raised = true;
      }
    }
  }
  if (divisor > 1) {
    for (int s = 0; s < kSymbolCount; ++s) nodes_[s].weight /= divisor;
  }
}

void HuffmanTree::SiftDown(int top, int bottom) {
  // Recursion is at most eight levels deep: the heap holds 257 trees at most.
  int k = 2 * top + 1;
  if (k > bottom) return;
  if (k < bottom && Greater(heap_[k], heap_[k + 1])) ++k;
  if (Greater(heap_[top], heap_[k])) {
    std::swap(heap_[top], heap_[k]);
    SiftDown(k, bottom);
  }
}

void HuffmanTree::BuildTree() {
  int n = 0;
  for (int s = 0; s < kSymbolCount; ++s) {
    if (nodes_[s].weight != 0) {
      nodes_[s].depth = 0;
      heap_[n++] = static_cast<int16_t>(s);
    }
  }
  if (n >= 2) {
    for (int i = (n - 2) / 2; i >= 0; --i) SiftDown(i, n - 1);
  }
  int next = kSymbolCount;
  while (n > 1) {
    const int first = heap_[0];
    // The last tree fills the gap and sifting brings the second smallest to the top, whose slot
    // the joined tree then takes.
    --n;
    heap_[0] = heap_[n];
    SiftDown(0, n - 1);
    const int second = heap_[0];
    Node& inner = nodes_[next];
    inner.first = static_cast<int16_t>(first);
    inner.second = static_cast<int16_t>(second);
    inner.weight = static_cast<uint16_t>(nodes_[first].weight + nodes_[second].weight);
    const uint8_t d1 = nodes_[first].depth, d2 = nodes_[second].depth;
    inner.depth = static_cast<uint8_t>(1 + (d1 > d2 ? d1 : d2));
    heap_[0] = static_cast<int16_t>(next);
    ++next;
    SiftDown(0, n - 1);
  }
  root_ = heap_[0];
}

bool HuffmanTree::Walk(int node, int level, uint16_t path) {
  const Node& x = nodes_[node];
  // Bit k of the path is the turn at depth k: second, first, second gives binary 101, length 3. A
  // lone root leaf gets length 0.
  if (x.first == kNoChild && x.second == kNoChild) {
    length_[node] = static_cast<uint8_t>(level);
    code_[node] = level >= 16 ? path : static_cast<uint16_t>(path & ((1u << level) - 1));
    return level <= kMaxCodeLength;
  }
  const uint16_t bit = static_cast<uint16_t>(level < 16 ? 1u << level : 0u);
  if (x.first != kNoChild && !Walk(x.first, level + 1, static_cast<uint16_t>(path & ~bit))) {
    return false;
  }
  if (x.second != kNoChild && !Walk(x.second, level + 1, static_cast<uint16_t>(path | bit))) {
    return false;
  }
  return true;
}

bool HuffmanTree::AssignCodes() {
  length_.fill(0);
  code_.fill(0);
  return Walk(root_, 0, 0);
}

void HuffmanTree::Build(void (*on_rescale)(void*), void* context) {
  uint16_t ceiling = 65535;
  for (;;) {
    if (ceiling != 65535 && on_rescale != nullptr) on_rescale(context);
    Scale(ceiling);
    // Counts from the next attempt on: 65535, 32767, 16383.
    ceiling = static_cast<uint16_t>(ceiling / 2);
    BuildTree();
    if (AssignCodes()) return;
  }
}

}  // namespace fw::sq
