#pragma once
// The squeezer's run-length encoder and bit packer, and the whole unsqueezer,
// written as plainly as the format's step-by-step description: a four-state
// encoder, a byte-at-a-time packer, a bit-by-bit tree walk. The fast codec in
// src/squeeze must agree with these on every input; the tests and the fuzzer
// check that. Header-only so the fuzzer can build it in.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "codec/huffman_tree.h"
#include "codec/squeeze_header.h"
#include "codec/squeezed_format.h"
#include "recording_streams.h"

namespace fw_test::ref {

constexpr int kEnd = -1;  // end of input / end of code stream

/// Byte reader with the 10,000-byte block rule: a short block is the last.
class ByteReader {
 public:
  explicit ByteReader(fw::sq::BlockSource& src) : src_(src) {}
  int Next() {
    if (pos_ == len_) {
      if (len_ < fw::sq::kBlockSize) return kEnd;
      int got = src_.ReadBlock(buf_, fw::sq::kBlockSize);
      len_ = got < 0 ? 0 : static_cast<unsigned>(got);
      pos_ = 0;
      if (len_ == 0) return kEnd;
    }
    return buf_[pos_++];
  }
  void Empty() { pos_ = len_ = fw::sq::kBlockSize; }

 private:
  fw::sq::BlockSource& src_;
  uint8_t buf_[fw::sq::kBlockSize];
  unsigned pos_ = fw::sq::kBlockSize, len_ = fw::sq::kBlockSize;
};

/// The four-state run-length encoder; also sums the checksum of bytes read.
class StateEncoder {
 public:
  explicit StateEncoder(ByteReader& in) : in_(in) {}
  uint16_t checksum = 0;

  int NextSymbol() {  // 0..255, or 256 at the end
    int s = Step();
    return s == kEnd ? fw::sq::kEndSymbol : s;
  }

 private:
  int Read() {
    int b = in_.Next();
    if (b != kEnd) checksum = static_cast<uint16_t>(checksum + b);
    return b;
  }
  int Step() {
    switch (state_) {
      case kStart:
        state_ = kAfterByte;
        last_ = Read();
        return last_;
      case kAfterByte: {
        if (last_ == 0x90) {
          state_ = kStart;
          return 0;
        }
        if (last_ == kEnd) return kEnd;
        run_ = 1;
        for (;;) {
          next_ = Read();
          if (next_ == last_ && run_ < 255) {
            ++run_;
          } else {
            break;
          }
        }
        if (run_ == 1) {
          last_ = next_;
          return last_;
        }
        if (run_ == 2) {
          state_ = kSendNext;
          return last_;
        }
        state_ = kSendCount;
        return 0x90;
      }
      case kSendCount:
        state_ = kSendNext;
        return run_;
      case kSendNext:
        state_ = kAfterByte;
        last_ = next_;
        return last_;
    }
    return kEnd;
  }
  enum { kStart, kAfterByte, kSendNext, kSendCount } state_ = kStart;
  ByteReader& in_;
  int last_ = 0, next_ = 0, run_ = 0;
};

/// The symbol stream of `bytes`, end symbol included.
inline std::vector<int> SymbolStream(std::span<const uint8_t> bytes) {
  EventLog log;
  RecordingSource src(bytes, log);
  ByteReader in(src);
  StateEncoder enc(in);
  std::vector<int> out;
  for (;;) {
    int s = enc.NextSymbol();
    out.push_back(s);
    if (s == fw::sq::kEndSymbol) return out;
  }
}

/// The whole squeezer with the plain encoder and the byte-at-a-time packer; the
/// tree is the shared one (its steps are tested on their own).
inline std::vector<uint8_t> Squeeze(std::span<const uint8_t> bytes, std::string_view name) {
  using fw::sq::kEndSymbol;
  EventLog log;
  RecordingSource src(bytes, log);
  uint64_t counts[fw::sq::kSymbolCount] = {};
  uint16_t checksum;
  {
    ByteReader in(src);
    StateEncoder enc(in);
    for (;;) {
      int s = enc.NextSymbol();
      if (counts[s] != 65535) ++counts[s];
      if (s == kEndSymbol) break;
    }
    checksum = enc.checksum;
  }
  static fw::sq::HuffmanTree tree;
  tree.SetCounts(counts);
  tree.Build(nullptr, nullptr);

  std::vector<uint8_t> out;
  auto word = [&out](int w) {
    out.push_back(static_cast<uint8_t>(w & 0xFF));
    out.push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
  };
  word(0xFF76);
  word(checksum);
  std::string_view stored = name;
  if (stored.size() >= 2 && stored[1] == ':') stored.remove_prefix(2);
  for (char c : stored) out.push_back(static_cast<uint8_t>(c));
  out.push_back(0);
  int root = tree.root();
  int n = root < 257 ? 0 : root - 256;
  word(n);
  for (int k = 0; k < n; ++k) {
    const auto& x = tree.node(root - k);
    for (int c : {int{x.first}, int{x.second}}) word(c < 257 ? -(c + 1) : root - c);
  }

  src.Rewind();
  ByteReader in(src);
  StateEncoder enc(in);
  int symbol = 0;
  unsigned remaining_bits = 0;
  uint32_t code_bits = 0;
  for (;;) {
    unsigned byte = 0, needed = 8;
    bool done = false;
    for (;;) {
      if (remaining_bits >= needed) {
        byte |= code_bits << (8 - needed);
        code_bits >>= needed;
        remaining_bits -= needed;
        out.push_back(static_cast<uint8_t>(byte));
        break;
      }
      if (remaining_bits > 0) {
        byte |= code_bits << (8 - needed);
        needed -= remaining_bits;
      }
      if (symbol == kEndSymbol) {
        remaining_bits = 0;
        if (needed != 8) out.push_back(static_cast<uint8_t>(byte));
        done = true;
        break;
      }
      symbol = enc.NextSymbol();
      code_bits = tree.code(symbol);
      remaining_bits = tree.code_length(symbol);
    }
    if (done) break;
  }
  return out;
}

/// What the plain unsqueezer did with one file.
struct Result {
  fw::sq::HeaderStatus header = fw::sq::HeaderStatus::kNotSqueezed;
  std::string name;
  bool write_failed = false;
  bool checksum_ok = false;
  uint16_t checksum = 0;
  std::vector<uint8_t> output;  // what the sink received
  EventLog log;
};

/// The unsqueezer, plainly: header, refusals, bit-by-bit walk, byte-at-a-time
/// output with a 10,000-byte buffer written when the next byte arrives.
inline Result Unsqueeze(std::span<const uint8_t> file, int fail_nth_write = 0) {
  using fw::sq::HeaderStatus;
  Result r;
  RecordingSource src(file, r.log);
  ByteReader in(src);
  auto word = [&in]() -> int {
    int lo = in.Next();
    if (lo == kEnd) return kEnd;
    int hi = in.Next();
    if (hi == kEnd) return kEnd;
    return lo | (hi << 8);
  };
  int magic = word();
  if (magic != 0xFF76) {
    r.header = HeaderStatus::kNotSqueezed;
    return r;
  }
  int stored_sum = word();
  if (stored_sum == kEnd) {
    r.header = HeaderStatus::kDamaged;
    return r;
  }
  for (;;) {
    int c = in.Next();
    if (c == kEnd) {
      r.header = HeaderStatus::kDamaged;
      return r;
    }
    if (c == 0) break;
    if (r.name.size() == 63) {
      r.header = HeaderStatus::kNameTooLong;
      return r;
    }
    r.name.push_back(static_cast<char>(c));
  }
  int nw = word();
  if (nw == kEnd) {
    r.header = HeaderStatus::kDamaged;
    return r;
  }
  int n = static_cast<int16_t>(nw);
  if (n < 0 || n > 256) {
    r.header = HeaderStatus::kBadNodeCount;
    return r;
  }
  int16_t table[256][2];
  table[0][0] = table[0][1] = -257;
  bool sound = true;
  for (int k = 0; k < n; ++k) {
    for (int side = 0; side < 2; ++side) {
      int w = word();
      if (w == kEnd) {
        r.header = HeaderStatus::kDamaged;
        return r;
      }
      int16_t v = static_cast<int16_t>(w);
      if (v >= n || v < -257) sound = false;
      table[k][side] = v;
    }
  }
  if (!sound) {
    r.header = HeaderStatus::kDamaged;
    return r;
  }
  r.header = HeaderStatus::kOk;

  RecordingSink sink(r.log, fail_nth_write);
  int cur = 0, used = 8;  // 8: no byte read yet
  auto decode = [&]() -> int {
    int node = 0;
    for (;;) {
      if (used > 7) {
        cur = in.Next();
        if (cur == kEnd) return kEnd;
        used = 0;
      }
      int bit = (cur >> used) & 1;
      ++used;
      int v = table[node][bit];
      if (v >= 0) {
        node = v;
        continue;
      }
      int s = -(v + 1);
      if (s == 256) return kEnd;
      return s;
    }
  };
  int repeat = 0;
  int last = 0;
  bool final_copy = false;
  auto next_byte = [&]() -> int {
    if (repeat > 0) {
      --repeat;
      return last;
    }
    if (final_copy) return kEnd;
    int s = decode();
    if (s == kEnd) return kEnd;
    if (s != 0x90) {
      last = s;
      return s;
    }
    int c = decode();
    if (c == kEnd) {
      final_copy = true;  // one more copy of the last plain byte, then the end
      return last;
    }
    if (c == 0) return 0x90;
    repeat = c - 2;
    return last;
  };
  uint8_t buf[fw::sq::kBlockSize];
  unsigned count = 0;
  uint16_t sum = 0;
  for (;;) {
    int b = next_byte();
    if (b == kEnd) break;
    sum = static_cast<uint16_t>(sum + b);
    if (count == fw::sq::kBlockSize) {
      if (!sink.WriteBlock(buf, count)) {
        r.write_failed = true;
        break;
      }
      count = 0;
    }
    buf[count++] = static_cast<uint8_t>(b);
  }
  if (!r.write_failed && count > 0 && !sink.WriteBlock(buf, count)) r.write_failed = true;
  r.output = sink.bytes;
  r.checksum = sum;
  r.checksum_ok = !r.write_failed && sum == static_cast<uint16_t>(stored_sum);
  return r;
}

}  // namespace fw_test::ref
