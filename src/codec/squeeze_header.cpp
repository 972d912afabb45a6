#include "codec/squeeze_header.h"

namespace fw::sq {

namespace {

bool PutWord(OutputBuffer& out, uint16_t w) {
  return out.Put(static_cast<uint8_t>(w & 0xFF)) && out.Put(static_cast<uint8_t>(w >> 8));
}

// -1 at the end of the input.
int ReadWord(InputBuffer& in) {
  const int lo = in.NextByte();
  if (lo < 0) return -1;
  const int hi = in.NextByte();
  if (hi < 0) return -1;
  return lo | (hi << 8);
}

HeaderStatus CutShort(const InputBuffer& in) {
  return in.read_failed() ? HeaderStatus::kReadFailed : HeaderStatus::kDamaged;
}

}  // namespace

std::string_view StoredNameOf(std::string_view input_name) {
  if (input_name.size() >= 2 && input_name[1] == ':') input_name.remove_prefix(2);
  return input_name;
}

bool WriteSqueezeHeader(OutputBuffer& out, uint16_t checksum, std::string_view input_name,
                        const HuffmanTree& tree) {
  if (!PutWord(out, kMagic) || !PutWord(out, checksum)) return false;
  for (char c : StoredNameOf(input_name)) {
    if (!out.Put(static_cast<uint8_t>(c))) return false;
  }
  if (!out.Put(0)) return false;
  const int root = tree.root();
  const int n = root < kSymbolCount ? 0 : root - (kSymbolCount - 1);
  if (!PutWord(out, static_cast<uint16_t>(n))) return false;
  // Inner nodes are numbered upward as they are made, so the root has the highest
  // number; stored index k is inner node root - k, and every child that is a node
  // gets a larger stored index than its parent.
  for (int k = 0; k < n; ++k) {
    const HuffmanTree::Node& x = tree.node(root - k);
    for (int c : {static_cast<int>(x.first), static_cast<int>(x.second)}) {
      const int stored = c < kSymbolCount ? -(c + 1) : root - c;
      if (!PutWord(out, static_cast<uint16_t>(stored))) return false;
    }
  }
  return true;
}

HeaderStatus ReadSqueezeHeader(InputBuffer& in, SqueezeHeader& header) {
  header = SqueezeHeader{};
  const int magic = ReadWord(in);
  if (magic < 0) {
    return in.read_failed() ? HeaderStatus::kReadFailed : HeaderStatus::kNotSqueezed;
  }
  if (magic != kMagic) return HeaderStatus::kNotSqueezed;

  const int checksum = ReadWord(in);
  if (checksum < 0) return CutShort(in);
  header.checksum = static_cast<uint16_t>(checksum);

  for (;;) {
    const int c = in.NextByte();
    if (c < 0) return CutShort(in);
    if (c == 0) break;
    if (header.name_length == kMaxStoredName) return HeaderStatus::kNameTooLong;
    header.name[header.name_length++] = static_cast<char>(c);
  }
  header.name[header.name_length] = '\0';

  const int count_word = ReadWord(in);
  if (count_word < 0) return CutShort(in);
  const int n = static_cast<int16_t>(count_word);
  if (n < 0 || n > kMaxNodes) return HeaderStatus::kBadNodeCount;

  NodeTable& t = header.table;
  t.count = n;
  t.child[0] = {static_cast<int16_t>(-(kEndSymbol + 1)), static_cast<int16_t>(-(kEndSymbol + 1))};
  bool sound = true;
  for (int k = 0; k < n; ++k) {
    for (int side = 0; side < 2; ++side) {
      const int w = ReadWord(in);
      if (w < 0) return CutShort(in);
      const int16_t v = static_cast<int16_t>(w);
      // A child must be a node of the table or one of the 257 symbols; anything
      // else would send the decoder outside the table.
      if (v >= n || v < -(kEndSymbol + 1)) sound = false;
      t.child[k][side] = v;
    }
  }
  return sound ? HeaderStatus::kOk : HeaderStatus::kDamaged;
}

}  // namespace fw::sq
