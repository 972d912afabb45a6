// The decoder with worker threads against the same decoder on one thread: with
// segments of one block and many threads, small files cross many segments, and
// every row must give the same output bytes, checksum, byte count, write and
// read failure, and the same exception at the same point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "codec/decoder.h"
#include "codec/input_buffer.h"
#include "codec/memory_codec.h"
#include "codec/output_buffer.h"
#include "codec/squeeze_header.h"
#include "squeeze_test_util.h"

namespace fw_test {
namespace {

using fw::sq::kBlockSize;

struct ReadThrew {};

// A memory file whose nth block read fails (-1) or throws.
class FaultySource : public fw::sq::BlockSource {
 public:
  FaultySource(std::span<const uint8_t> bytes, int fail_at, int throw_at)
      : bytes_(bytes), fail_at_(fail_at), throw_at_(throw_at) {}
  int ReadBlock(uint8_t* buf, unsigned count) override {
    ++reads_;
    if (reads_ == throw_at_) throw ReadThrew{};
    if (reads_ == fail_at_) return -1;
    const size_t n = std::min<size_t>(count, bytes_.size() - pos_);
    if (n > 0) std::memcpy(buf, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<int>(n);
  }
  bool Rewind() override { return false; }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  int fail_at_;
  int throw_at_;
  int reads_ = 0;
};

class FaultySink : public fw::sq::BlockSink {
 public:
  explicit FaultySink(int fail_at) : fail_at_(fail_at) {}
  bool WriteBlock(const uint8_t* buf, unsigned count) override {
    if (++writes_ == fail_at_) return false;
    bytes.insert(bytes.end(), buf, buf + count);
    return true;
  }
  std::vector<uint8_t> bytes;

 private:
  int fail_at_;
  int writes_ = 0;
};

struct Faults {
  int fail_read = 0;   // the nth block read fails
  int throw_read = 0;  // the nth block read throws
  int fail_write = 0;  // the nth block write fails
};

struct Seen {
  bool decoded = false;  // the header was accepted
  std::vector<uint8_t> output;
  uint16_t checksum = 0;
  uint64_t bytes = 0;
  bool write_failed = false;
  bool read_failed = false;
  bool threw = false;
};

// A host that starts only so many threads.
int g_threads_left = 0;
bool StartSome(std::thread& thread, std::function<void()> work) {
  if (g_threads_left == 0) return false;
  --g_threads_left;
  thread = std::thread(std::move(work));
  return true;
}

Seen Unsqueeze(std::span<const uint8_t> file, fw::sq::DecodeThreads threads,
               const fw::sq::SegmentShape& shape, const Faults& faults) {
  static fw::sq::InputBuffer in;
  static fw::sq::OutputBuffer out;
  static fw::sq::SqueezeHeader header;
  static fw::sq::Decoder decoder;
  Seen seen;
  FaultySource source(file, faults.fail_read, faults.throw_read);
  FaultySink sink(faults.fail_write);
  in.Attach(&source);
  try {
    if (fw::sq::ReadSqueezeHeader(in, header) != fw::sq::HeaderStatus::kOk) return seen;
  } catch (const ReadThrew&) {
    return seen;
  }
  seen.decoded = true;
  out.Attach(&sink);
  decoder.set_segment_shape(shape);
  try {
    const fw::sq::DecodeResult d = decoder.Decode(in, header.table, out, threads);
    seen.checksum = d.checksum;
    seen.bytes = d.bytes;
    seen.write_failed = d.write_failed || !out.Flush();
  } catch (const ReadThrew&) {
    seen.threw = true;
  }
  seen.read_failed = in.read_failed();
  seen.output = sink.bytes;
  return seen;
}

// Empty when the threaded decode agrees with the one-thread decode.
std::string Compare(std::span<const uint8_t> file, const fw::sq::SegmentShape& shape,
                    const Faults& faults = {}, fw::sq::DecodeThreads threads = {9, nullptr}) {
  const Seen a = Unsqueeze(file, {1, nullptr}, {}, faults);
  const Seen b = Unsqueeze(file, threads, shape, faults);
  if (a.decoded != b.decoded) return "header decision differs";
  if (a.threw != b.threw) return "exception differs";
  if (a.output != b.output) {
    return "output differs (" + std::to_string(a.output.size()) + " against " +
           std::to_string(b.output.size()) + " bytes)";
  }
  if (a.write_failed != b.write_failed) return "write failure differs";
  if (a.read_failed != b.read_failed) return "read failure differs";
  if (a.threw || a.write_failed) return "";
  if (a.checksum != b.checksum) return "checksum differs";
  if (a.bytes != b.bytes) return "byte count differs";
  return "";
}

// Shapes that put segment starts everywhere: one block a segment, few or many
// starts recorded, a small or a normal symbol room.
const fw::sq::SegmentShape kShapes[] = {
    {1, 2048, 0}, {1, 1, 0}, {1, 3, 0}, {1, 40, 100}, {2, 2048, 3000}, {1, 2048, 5},
};

std::vector<uint8_t> WithHeader(int nodes, const std::vector<int>& children) {
  std::vector<uint8_t> f = {0x76,
                            0xFF,
                            0x12,
                            0x34,
                            'H',
                            0,
                            static_cast<uint8_t>(nodes),
                            static_cast<uint8_t>(nodes >> 8)};
  for (int v : children) {
    f.push_back(static_cast<uint8_t>(v));
    f.push_back(static_cast<uint8_t>(v >> 8));
  }
  return f;
}

constexpr int Leaf(int symbol) { return -1 - symbol; }

TEST(ThreadedDecoder, SeededFilesAndDamagedCopies) {
  std::mt19937 rng(2112);
  for (int round = 0; round < 40; ++round) {
    const size_t size = 20000 + rng() % 400000;
    const auto data = SeededData(static_cast<uint32_t>(round), size, round);
    const auto good = fw::sq::SqueezeToMemory(data, "T.BIN");
    SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(good.size()) + " bytes");
    for (const auto& shape : kShapes) ASSERT_EQ(Compare(good, shape), "") << shape.recorded;
    for (int damage = 0; damage < 3; ++damage) {
      auto bad = good;
      if (damage == 0) {
        for (int i = 0; i < 5; ++i) bad[20 + rng() % (bad.size() - 20)] ^= 0x5A;
      } else if (damage == 1) {
        bad.resize(bad.size() / 2 + rng() % (bad.size() / 2));
      } else {
        for (size_t i = bad.size() / 3; i < bad.size(); ++i) bad[i] = static_cast<uint8_t>(rng());
      }
      const auto& shape = kShapes[rng() % std::size(kShapes)];
      ASSERT_EQ(Compare(bad, shape), "") << "damage " << damage;
    }
  }
}

// Every code but two 8 bits long, and the stream set off by one 9-bit code, so
// that a worker starting on a byte never meets the true walk: the caller's
// thread decodes it all itself.
TEST(ThreadedDecoder, ReadersThatNeverMeet) {
  // Nodes 0..254 make a full tree of depth 8 over leaves 0..254; node 255, in
  // the last slot, splits into symbol 255 and the end symbol.
  std::vector<int> children;
  for (int node = 0; node < 127; ++node) {
    children.push_back(2 * node + 1);
    children.push_back(2 * node + 2);
  }
  for (int node = 127; node < 255; ++node) {
    const int first = 2 * (node - 127);
    children.push_back(Leaf(first));
    children.push_back(first + 1 == 255 ? 255 : Leaf(first + 1));
  }
  children.push_back(Leaf(255));
  children.push_back(Leaf(256));
  std::mt19937 rng(7);
  for (const bool meet_late : {false, true}) {
    auto f = WithHeader(256, children);
    // Symbol 255: bits 1111 1111 then 0 (bit 0 of each byte first).
    std::vector<bool> bits(9, true);
    bits[8] = false;
    for (int i = 0; i < 300000; ++i) {
      int s = static_cast<int>(rng() % 255);
      if (meet_late && rng() % 5000 == 0) s = 255;
      // The code of leaf s at depth 8: the path from the root, bit 0 first.
      const int code = s;
      for (int b = 7; b >= 0; --b) bits.push_back((code >> b) & 1);
      if (s == 255) bits.push_back(false);
    }
    for (int b = 0; b < 8; ++b) bits.push_back(true);
    bits.push_back(true);  // the end symbol
    uint8_t byte = 0;
    for (size_t i = 0; i < bits.size(); ++i) {
      if (bits[i]) byte |= static_cast<uint8_t>(1u << (i % 8));
      if (i % 8 == 7) {
        f.push_back(byte);
        byte = 0;
      }
    }
    f.push_back(byte);
    for (const auto& shape : kShapes) ASSERT_EQ(Compare(f, shape), "") << meet_late;
  }
}

TEST(ThreadedDecoder, CyclicAndMalformedTables) {
  std::mt19937 rng(11);
  for (int round = 0; round < 60; ++round) {
    const int n = 1 + static_cast<int>(rng() % 256);
    std::vector<int> children;
    for (int k = 0; k < 2 * n; ++k) {
      children.push_back(rng() % 2 ? static_cast<int>(rng() % static_cast<unsigned>(n))
                                   : Leaf(static_cast<int>(rng() % 257)));
    }
    auto f = WithHeader(n, children);
    const size_t code = 15000 + rng() % 60000;
    for (size_t i = 0; i < code; ++i) f.push_back(static_cast<uint8_t>(rng()));
    ASSERT_EQ(Compare(f, kShapes[round % std::size(kShapes)]), "") << "round " << round;
  }
  // A table with a cycle that holds no leaf the stream reaches: one code that
  // never ends, through many blocks.
  auto f = WithHeader(2, {1, Leaf(65), 0, 1});
  f.push_back(0xFE);
  f.resize(f.size() + 250000, 0xFF);
  for (const auto& shape : kShapes) ASSERT_EQ(Compare(f, shape), "");
}

// A 1-bit code for one symbol: a stream of zero bits is eight symbols a byte,
// more than a worker's room holds.
TEST(ThreadedDecoder, OneBitCodesFillTheRoom) {
  std::mt19937 rng(3);
  for (const int ones_in : {0, 50, 3}) {
    auto f = WithHeader(3, {Leaf('a'), 1, Leaf(0x90), 2, Leaf(5), Leaf(256)});
    for (int i = 0; i < 200000; ++i) {
      uint8_t b = 0;
      if (ones_in != 0 && rng() % static_cast<unsigned>(ones_in) == 0) {
        b = static_cast<uint8_t>(rng());
      }
      f.push_back(b);
    }
    f.push_back(0xFF);
    for (const auto& shape : kShapes) ASSERT_EQ(Compare(f, shape), "") << ones_in;
  }
}

// The end symbol, the end of the input (a cut file, a failed or throwing read)
// and run markers at every offset around segment boundaries, with input read
// past the end symbol that must change nothing.
TEST(ThreadedDecoder, EndsAndRunsAroundSegmentBoundaries) {
  std::mt19937 rng(5);
  const auto data = SeededData(9, 90000, 3);  // many markers and runs
  const auto good = fw::sq::SqueezeToMemory(data, "R.BIN");
  ASSERT_GT(good.size(), 3 * kBlockSize);
  const fw::sq::SegmentShape shape{1, 2048, 0};
  for (size_t boundary = kBlockSize; boundary + kBlockSize < good.size(); boundary += kBlockSize) {
    for (size_t cut = boundary - 12; cut <= boundary + 12; ++cut) {
      std::vector<uint8_t> f(good.begin(), good.begin() + static_cast<ptrdiff_t>(cut));
      ASSERT_EQ(Compare(f, shape), "") << "cut at " << cut;
    }
  }
  // Symbol lists ending at every bit near a boundary, then junk past the end.
  for (int extra = 0; extra < 40; ++extra) {
    std::vector<int> symbols;
    for (int i = 0; i < 2 * static_cast<int>(kBlockSize) + 137 * extra; ++i) {
      symbols.push_back(rng() % 7 == 0 ? 0x90 : static_cast<int>(rng() % 3));
    }
    symbols.push_back(256);
    auto f = SqueezedFromSymbols(symbols, "E.BIN", 0);
    f.resize(f.size() + (extra % 3) * kBlockSize, 0x33);
    ASSERT_EQ(Compare(f, shape), "") << "extra " << extra;
    for (int nth = 2; nth < 6; ++nth) {
      ASSERT_EQ(Compare(f, shape, {nth, 0, 0}), "") << "failed read " << nth;
      ASSERT_EQ(Compare(f, shape, {0, nth, 0}), "") << "throwing read " << nth;
      ASSERT_EQ(Compare(f, shape, {0, 0, nth}), "") << "failed write " << nth;
    }
  }
}

TEST(ThreadedDecoder, FaultsAndThreadCounts) {
  const auto data = SeededData(21, 300000, 1);
  const auto good = fw::sq::SqueezeToMemory(data, "F.BIN");
  for (const unsigned threads : {3u, 4u, 16u}) {
    for (const auto& shape : kShapes) {
      for (int nth = 1; nth < 24; nth += 3) {
        ASSERT_EQ(Compare(good, shape, {nth, 0, 0}, {threads}), "") << "failed read " << nth;
        ASSERT_EQ(Compare(good, shape, {0, nth, 0}, {threads}), "") << "throwing read " << nth;
        ASSERT_EQ(Compare(good, shape, {0, 0, nth}, {threads}), "") << "failed write " << nth;
      }
    }
  }
}

// Threads the host will not start: with none or one the caller's thread
// decodes alone; with some, those that started do the work.
TEST(ThreadedDecoder, ThreadsTheHostWillNotStart) {
  const auto data = SeededData(4, 200000, 1);
  const auto good = fw::sq::SqueezeToMemory(data, "S.BIN");
  for (const int started : {0, 1, 2, 5}) {
    for (const Faults& faults : {Faults{}, Faults{0, 4, 0}, Faults{0, 0, 3}}) {
      g_threads_left = started;
      ASSERT_EQ(Compare(good, kShapes[0], faults, {9, StartSome}), "") << started;
    }
  }
}

}  // namespace
}  // namespace fw_test
