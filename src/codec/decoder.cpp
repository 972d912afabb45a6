#include "codec/decoder.h"

#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "codec/byte_sum.h"

namespace fw::sq {

namespace {

constexpr unsigned kLookupBits = 16;
constexpr uint32_t kLeafFlag = 0x20;

}  // namespace

// The tables are indexed by the next `width` bits of the code stream, 12 to
// kLookupBits, chosen per file by ChooseWidth; they are filled afresh for each
// code stream, up to that width, so they need no clearing.
struct alignas(64) Decoder::Tables {
  // For each `multi` entry, one byte: bits 0..5 how many bits it stands for,
  // bits 6..7 how many plain bytes it holds (a shift by `m & 63` costs no extra
  // instruction: the processor takes a 64-bit shift's count modulo 64). The
  // fast loop's next lookup, and where its bytes go, wait only on this table, a
  // quarter of the wide one's size and so nearer in the caches, while the wide
  // entry's bytes are fetched beside it. First in the object: a load at an
  // offset from the object's address takes a cycle more on some processors
  // (measured: the whole decode 8 % slower with this table last), and this is
  // the load each lookup waits on.
  uint8_t multi_bits[1u << kLookupBits];

  // Up to three plain bytes per entry, the first in bits 0..7, so that the fast
  // loop stores an entry as it is (a 32-bit store on this little-endian host
  // puts the bytes in order; the top byte lands past them, where the next entry
  // goes). With no bytes and kRunFlag, the entry is a run marker and its count
  // (bits 0..7), both codes within the pattern. With neither (a marker whose
  // count does not fit, the end symbol, a code longer than the table), the
  // symbol goes through `single` one at a time. A run marker never follows
  // bytes in an entry and the end symbol is never part of one, so the end rules
  // and every block read and write stay with the plain path.
  uint32_t multi[1u << kLookupBits];

  // One symbol per entry. Bits 0..4 how many bits the entry stands for; with
  // kLeafFlag, bits 8.. hold the symbol reached; without it, the node reached
  // after `width` steps, from which the walk goes on bit by bit.
  uint32_t single[1u << kLookupBits];
};

namespace {

using Tables = Decoder::Tables;

constexpr unsigned kMaxPerEntry = 3;
constexpr unsigned kCountShift = 6;
constexpr uint32_t kRunFlag = 1u << 29;
static_assert(std::endian::native == std::endian::little);
// Lookups after one refill (56 bits at least): four of up to 14 bits, three of
// up to 16.
constexpr unsigned kRefillBits = 56;
constexpr unsigned kMaxLookups = 4;
static_assert(3 * kLookupBits <= kRefillBits);
// The fast loop's output room: a refill's lookups never take the buffer past
// its block.
constexpr unsigned kFastRoom = kMaxLookups * kMaxPerEntry;

// Sum over the leaves within kLookupBits steps of depth << (kLookupBits - depth),
// and kLookupBits for each path still inside the tree after that many steps: the
// average code length, times 2^kLookupBits, if each code's share were
// 2^-length. Depth-limited, so it ends whatever cycles the table holds.
uint64_t WeighLengths(const NodeTable& t, int node, unsigned depth) {
  uint64_t sum = 0;
  for (int bit = 0; bit < 2; ++bit) {
    const int v = t.child[node][bit];
    const unsigned d = depth + 1;
    if (v < 0) {
      sum += static_cast<uint64_t>(d) << (kLookupBits - d);
    } else if (d == kLookupBits) {
      sum += d;
    } else {
      sum += WeighLengths(t, v, d);
    }
  }
  return sum;
}

// Twice the average code length, rounded down, plus one, within 12..16: 14 for
// text (codes of about 6.6 bits), 16 for mixed binary (about 8 bits), so most
// entries of the multi table hold two bytes. No wider, because a table that spills out
// of the faster caches makes each step of the serial decode slower: measured,
// 16 bits for text and 14 for binary were each slower.
unsigned ChooseWidth(const NodeTable& t) {
  const uint64_t bits = ((2 * WeighLengths(t, 0, 0)) >> kLookupBits) + 1;
  return bits < 12 ? 12 : bits > kLookupBits ? kLookupBits : static_cast<unsigned>(bits);
}

// Depth-first over the paths from the root, at most `width` steps deep, so it
// ends whatever cycles the table holds.
void FillSingle(uint32_t* single, const NodeTable& t, unsigned width, int node, unsigned depth,
                uint32_t pattern) {
  for (uint32_t bit = 0; bit < 2; ++bit) {
    const int v = t.child[node][bit];
    const uint32_t p = pattern | (bit << depth);
    const unsigned d = depth + 1;
    if (v < 0) {
      const uint32_t entry = (static_cast<uint32_t>(-(v + 1)) << 8) | kLeafFlag | d;
      for (uint32_t x = p; x < (1u << width); x += 1u << d) single[x] = entry;
    } else if (d == width) {
      single[p] = (static_cast<uint32_t>(v) << 8) | d;
    } else {
      FillSingle(single, t, width, v, d, p);
    }
  }
}

// Each pattern's plain bytes, found by chaining single-symbol entries: the entry
// for the bits left after a code is right when its code fits in those bits (a
// leaf's entry is the same whatever the bits past its code are).
void FillMulti(Tables& tables, unsigned bits) {
  const uint32_t* single = tables.single;
  for (uint32_t x = 0; x < (1u << bits); ++x) {
    uint32_t used = 0, count = 0, bytes = 0;
    while (count < kMaxPerEntry) {
      const uint32_t e = single[x >> used];
      const uint32_t len = e & 31;
      const uint32_t symbol = e >> 8;
      if (!(e & kLeafFlag) || used + len > bits || symbol == kRunMarker ||
          symbol == static_cast<uint32_t>(kEndSymbol)) {
        break;
      }
      bytes |= symbol << (8 * count);
      ++count;
      used += len;
    }
    if (count == 0) {
      const uint32_t e = single[x];
      const uint32_t len = e & 31;
      if ((e & kLeafFlag) && (e >> 8) == kRunMarker) {
        const uint32_t c = single[x >> len];
        const uint32_t total = len + (c & 31);
        if ((c & kLeafFlag) && total <= bits && (c >> 8) != static_cast<uint32_t>(kEndSymbol)) {
          tables.multi[x] = (c >> 8) | kRunFlag;
          tables.multi_bits[x] = static_cast<uint8_t>(total);
          continue;
        }
      }
    }
    tables.multi[x] = bytes;
    tables.multi_bits[x] = static_cast<uint8_t>(used | (count << kCountShift));
  }
}

// The bit reader's state. The decoder's loop keeps it in registers and only
// hands it over (by copy) to the rare slow path.
struct Bits {
  uint64_t acc = 0;  // bits above `count` are 0 or the bits of the bytes that follow
  unsigned count = 0;
  unsigned pos = 0;  // read position in the input buffer
  unsigned len = 0;  // bytes in the input buffer
};

// Takes bytes from what the buffer already holds, never reading a new block.
inline __attribute__((always_inline)) void Refill(Bits& b, const uint8_t* data) {
  if (b.len - b.pos >= 8) {
    uint64_t word;
    std::memcpy(&word, data + b.pos, 8);
    b.acc |= word << b.count;
    const unsigned take = (63 - b.count) >> 3;
    b.pos += take;
    b.count += take * 8;
    return;
  }
  while (b.count <= 56 && b.pos < b.len) {
    b.acc |= static_cast<uint64_t>(data[b.pos++]) << b.count;
    b.count += 8;
  }
}

// Near the end of a block, and for codes longer than the table: bit by bit from
// `node`. A new block is read only when a bit is needed that no byte read holds.
// A symbol 0..255, or -1 for the end symbol or the end of the input.
__attribute__((noinline)) int WalkBits(Bits& b, InputBuffer& in, const NodeTable& t, int node) {
  for (;;) {
    if (b.count == 0) {
      Refill(b, in.data());
      if (b.count == 0) {
        in.set_pos(b.pos);
        if (!in.Fill()) return -1;
        b.pos = in.pos();
        b.len = in.len();
        Refill(b, in.data());
      }
    }
    const unsigned bit = static_cast<unsigned>(b.acc & 1);
    b.acc >>= 1;
    --b.count;
    const int v = t.child[node][bit];
    if (v >= 0) {
      node = v;
      continue;
    }
    const int symbol = -(v + 1);
    return symbol == kEndSymbol ? -1 : symbol;
  }
}

// One symbol: 0..255, or -1 for the end symbol or the end of the input.
inline __attribute__((always_inline)) int DecodeSymbol(Bits& b, InputBuffer& in, const NodeTable& t,
                                                       const uint32_t* single, unsigned width) {
  if (b.count < width) Refill(b, in.data());
  int node = 0;
  if (b.count >= width) {
    const uint32_t e = single[b.acc & ((uint64_t{1} << width) - 1)];
    const unsigned used = e & 31;
    b.acc >>= used;
    b.count -= used;
    if (e & kLeafFlag) {
      const int symbol = static_cast<int>(e >> 8);
      return symbol == kEndSymbol ? -1 : symbol;
    }
    node = static_cast<int>(e >> 8);
  }
  Bits copy = b;  // the slow path gets a copy, so `b` stays in registers
  const int symbol = WalkBits(copy, in, t, node);
  b = copy;
  return symbol;
}

// The fast path: while the buffered input holds a whole word and the output
// buffer has room for a refill's entries, `kLookups` lookups per refill, up to
// three plain bytes each. It never reads a block nor writes one, and stops at
// the first symbol that needs more (a run that would fill the block, the end
// symbol, a long code); the plain path then takes that one symbol.
//
// The last plain byte, which a run repeats, is not kept up per entry: it is the
// last byte this stint stored unless that is a 90 byte, since plain bytes are
// never 90 (that symbol is the marker), copies of a run repeat the last plain
// byte, and a 90 stored is a literal one (marker, count 0), after which `last`
// was already brought up to date. So it is brought up to date only at a run
// marker and when the stint ends.
//
// It takes words from below `len` only (b.len, or less where the caller wants
// the stint to end short of a bit: it then stops before that bit).
template <unsigned kLookups>
inline __attribute__((always_inline)) void FastStint(const Tables& tables, Bits& b,
                                                     const uint8_t* data, unsigned len,
                                                     uint8_t* obuf, unsigned& opos_io,
                                                     uint8_t& last_io, uint64_t mask) {
  static_assert(kLookups <= kMaxLookups);
  uint64_t acc = b.acc;
  unsigned count = b.count;
  unsigned pos = b.pos;
  unsigned opos = opos_io;
  const unsigned start = opos;
  uint8_t last = last_io;
  auto settle_last = [&] {
    if (opos > start && obuf[opos - 1] != kRunMarker) last = obuf[opos - 1];
  };
  while (len - pos >= 8 && opos <= kBlockSize - kFastRoom) {
    uint64_t word;
    std::memcpy(&word, data + pos, 8);
    acc |= word << count;
    const unsigned take = (63 - count) >> 3;
    pos += take;
    count += take * 8;  // now 56..63: room for the lookups of up to 56 / kLookups bits
#pragma GCC unroll 4
    for (unsigned i = 0; i < kLookups; ++i) {
      const uint64_t x = acc & mask;
      const unsigned m = tables.multi_bits[x];
      const unsigned k = m >> kCountShift;
      const uint32_t e = tables.multi[x];
      if (k != 0) [[likely]] {
        std::memcpy(obuf + opos, &e, 4);  // the buffer has spare bytes past a block
        opos += k;
      } else if (!(e & kRunFlag)) {
        goto done;
      } else {
        const unsigned c = e & 0xFF;
        if (c == 0) {
          settle_last();
          obuf[opos++] = kRunMarker;
        } else {
          // c - 1 more copies of the last plain byte (one for a count of 1), in
          // whole words; the run must leave the loop's room for what follows.
          const unsigned copies = c >= 2 ? c - 1 : 1;
          if (opos + copies > kBlockSize - kFastRoom) goto done;
          settle_last();
          const uint64_t pattern = 0x0101010101010101ull * last;
          for (unsigned j = 0; j < copies; j += 8) std::memcpy(obuf + opos + j, &pattern, 8);
          opos += copies;
        }
      }
      acc >>= m & 63;
      count -= m & 63;
    }
  }
done:
  settle_last();
  b.acc = acc;
  b.count = count;
  b.pos = pos;
  opos_io = opos;
  last_io = last;
}

// ---------------------------------------------------------------------------
// The threaded decode.
//
// Blocks are numbered from the one the input buffer holds at the start (block
// 0, which must be full, so that block j begins at byte j * kBlockSize of what
// this decode sees and a bit position is one number). Segment k is blocks
// 1 + k * S to (k + 1) * S; its first bit is the segment's start.

constexpr unsigned kTail = 64;   // bytes of the next segment a worker may read past its own
constexpr unsigned kSlack = 16;  // zero bytes past those, for whole-word loads

inline uint64_t Peek(const uint8_t* data, uint64_t bit) {
  uint64_t word;
  std::memcpy(&word, data + (bit >> 3), 8);
  return word >> (bit & 7);
}

// One slot of the ring: a segment's bytes, and what a worker made of them.
struct Segment {
  std::unique_ptr<uint8_t[]> data;     // the segment's blocks, then the tail and the slack
  std::unique_ptr<uint8_t[]> symbols;  // the symbols found, with room for whole-word stores
  std::unique_ptr<uint32_t[]> starts;  // the start bit of each of the first `recorded`
  unsigned avail = 0;                  // bytes of `data` that are input
  // The worker's results, read by the caller's thread once `done` is set.
  unsigned count = 0;     // symbols found
  unsigned recorded = 0;  // of them, with their start bits in `starts`
  uint32_t stop = 0;      // the bit after the last symbol found: where it stopped
  std::atomic<bool> done{false};
};

// What a worker needs to walk a segment; read-only while workers run.
struct SegmentWalk {
  const Tables* tables;
  const NodeTable* table;
  uint64_t mask;
  uint32_t boundary;  // the segment's length in bits: a worker stops at the first symbol there
  unsigned record;
  unsigned room;
};

// One symbol from `bit`, every bit of it below `avail`: false at the end symbol
// or where the bits run out (then `bit` stays where that symbol begins).
inline bool WalkOne(const SegmentWalk& w, const uint8_t* data, uint64_t avail, uint64_t& bit,
                    uint8_t& symbol) {
  const uint32_t e = w.tables->single[Peek(data, bit) & w.mask];
  uint64_t p = bit + (e & 31);
  if (p > avail) return false;
  if (e & kLeafFlag) {
    if ((e >> 8) == static_cast<uint32_t>(kEndSymbol)) return false;
    symbol = static_cast<uint8_t>(e >> 8);
    bit = p;
    return true;
  }
  int node = static_cast<int>(e >> 8);
  for (;;) {
    if (p >= avail) return false;
    const unsigned b = (data[p >> 3] >> (p & 7)) & 1;
    ++p;
    const int v = w.table->child[node][b];
    if (v >= 0) {
      node = v;
      continue;
    }
    const int s = -(v + 1);
    if (s == kEndSymbol) return false;
    symbol = static_cast<uint8_t>(s);
    bit = p;
    return true;
  }
}

// A worker's walk of one segment from its first bit, symbols only: each symbol
// 0..255 one byte (a run marker and its count are two). The first `record`
// symbols one at a time with their start bits; then up to three plain bytes or
// a marker with its count per lookup. It stops at the first symbol that begins
// at or past the boundary, before the end symbol, before a symbol whose bits it
// does not have, or with its room full.
void WalkSegment(const SegmentWalk& w, Segment& seg) {
  const uint8_t* data = seg.data.get();
  const uint64_t avail = uint64_t{seg.avail} * 8;
  const uint64_t boundary = w.boundary;
  uint8_t* out = seg.symbols.get();
  uint32_t* starts = seg.starts.get();
  const uint8_t* multi_bits = w.tables->multi_bits;
  const uint32_t* multi = w.tables->multi;
  uint64_t bit = 0;
  unsigned n = 0;
  uint8_t symbol = 0;
  const unsigned record = w.record < w.room ? w.record : w.room;
  bool more = true;
  while (n < record && bit < boundary) {
    starts[n] = static_cast<uint32_t>(bit);
    if (!WalkOne(w, data, avail, bit, symbol)) {
      more = false;
      break;
    }
    out[n++] = symbol;
  }
  seg.recorded = n;
  while (more) {
    // Three lookups a word (48 bits at most), all symbols beginning before the
    // boundary, which lies within the input the worker has.
    while (bit + 3 * kLookupBits <= boundary && n + 3 * kMaxPerEntry <= w.room) {
      uint64_t word = Peek(data, bit);
      unsigned i = 0;
      for (; i < 3; ++i) {
        const uint64_t x = word & w.mask;
        const unsigned m = multi_bits[x];
        const unsigned k = m >> kCountShift;
        const uint32_t e = multi[x];
        if (k != 0) {
          std::memcpy(out + n, &e, 4);
          n += k;
        } else if (e & kRunFlag) {
          out[n] = static_cast<uint8_t>(kRunMarker);
          out[n + 1] = static_cast<uint8_t>(e);
          n += 2;
        } else {
          break;
        }
        word >>= m & 63;
        bit += m & 63;
      }
      if (i < 3) break;
    }
    if (bit >= boundary || n >= w.room || !WalkOne(w, data, avail, bit, symbol)) break;
    out[n++] = symbol;
  }
  seg.count = n;
  seg.stop = static_cast<uint32_t>(bit);
}

// The worker threads and the ring of segments they walk. Segments are handed
// out in order; a worker takes the oldest not yet taken. A worker out of work,
// and the caller's thread waiting for a segment, look again for a while before
// they sleep: the caller's thread then rarely pays for a wake-up (measured: a
// wake at every segment was 5 % of the caller's time), and the workers, which
// have processors of their own, spend the time instead.
class SegmentPool {
 public:
  SegmentPool(const SegmentWalk& walk, std::vector<Segment>& ring) : walk_(walk), ring_(ring) {}
  ~SegmentPool() { Stop(); }
  SegmentPool(const SegmentPool&) = delete;
  SegmentPool& operator=(const SegmentPool&) = delete;

  /// Starts up to `count` workers; how many started.
  unsigned Start(unsigned count, const DecodeThreads& threads) {
    threads_.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
      std::thread t;
      auto work = [this] { Work(); };
      bool started = false;
      if (threads.start != nullptr) {
        started = threads.start(t, work);
      } else {
        try {
          t = std::thread(work);
          started = true;
        } catch (const std::system_error&) {
        }
      }
      if (!started) break;
      threads_.push_back(std::move(t));
    }
    return static_cast<unsigned>(threads_.size());
  }

  /// Hands segment `k` (the next in order) to the workers.
  void Submit(uint32_t k) {
    ring_[k % ring_.size()].done.store(false, std::memory_order_relaxed);
    submitted_.store(k + 1);
    if (sleepers_.load() > 0) {
      { std::lock_guard lock(mutex_); }
      work_.notify_one();
    }
  }

  /// Segments handed out; the caller's thread alone changes it.
  uint32_t submitted() const { return submitted_.load(std::memory_order_relaxed); }

  /// Waits until a worker has walked segment `k`, which was submitted.
  Segment& Wait(uint32_t k) {
    Segment& seg = ring_[k % ring_.size()];
    for (int i = 0; i < kLooks && !seg.done.load(std::memory_order_acquire); ++i) Pause();
    if (!seg.done.load(std::memory_order_acquire)) {
      std::unique_lock lock(mutex_);
      caller_asleep_.store(true);
      while (!seg.done.load()) done_.wait(lock);
      caller_asleep_.store(false);
    }
    return seg;
  }

  /// Lets the workers end once the segment each holds is walked, and waits for them.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_.store(true);
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

 private:
  static constexpr int kLooks = 4000;  // about 20 to 50 us

  static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }

  void Work() {
    int looks = 0;
    for (;;) {
      uint32_t t = taken_.load();
      if (t < submitted_.load()) {
        if (!taken_.compare_exchange_weak(t, t + 1)) continue;
        Segment& seg = ring_[t % ring_.size()];
        WalkSegment(walk_, seg);
        seg.done.store(true);
        if (caller_asleep_.load()) {
          { std::lock_guard lock(mutex_); }
          done_.notify_one();
        }
        looks = 0;
        continue;
      }
      if (stopping_.load()) return;
      if (++looks < kLooks) {
        Pause();
        continue;
      }
      std::unique_lock lock(mutex_);
      sleepers_.fetch_add(1);
      while (taken_.load() >= submitted_.load() && !stopping_.load()) work_.wait(lock);
      sleepers_.fetch_sub(1);
      looks = 0;
    }
  }

  const SegmentWalk& walk_;
  std::vector<Segment>& ring_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::atomic<uint32_t> submitted_{0};
  std::atomic<uint32_t> taken_{0};
  std::atomic<int> sleepers_{0};
  std::atomic<bool> caller_asleep_{false};
  std::atomic<bool> stopping_{false};
};

// The source the input buffer reads during a threaded decode: it reads the real
// source ahead (on the caller's thread, in order, each block once) into the
// ring, and hands each block on when the buffer asks for it, with the answer
// the real read gave: its bytes, a short count, -1, or the exception it threw.
class AheadSource final : public BlockSource {
 public:
  AheadSource(BlockSource* real, std::vector<Segment>& ring, unsigned blocks, SegmentPool& pool)
      : real_(real), ring_(ring), blocks_(blocks), pool_(pool) {}

  int ReadBlock(uint8_t* buf, unsigned count) override {
    const uint32_t j = next_++;
    current_ = j;
    if (j > read_) {
      // Past what was read ahead (a walk through many blocks without a symbol):
      // read on directly, and ahead no more.
      direct_ = true;
      read_ = j;
      const int got = real_->ReadBlock(buf, count);
      if (got != static_cast<int>(kBlockSize)) ended_ = true;
      return got;
    }
    int got = static_cast<int>(kBlockSize);
    if (j == read_ && ended_) {
      if (thrown_) std::rethrow_exception(thrown_);
      got = end_result_;
    }
    if (got > 0) std::memcpy(buf, Block(j), static_cast<size_t>(got));
    return got;
  }
  bool Rewind() override { return false; }

  /// Reads ahead as far as the ring has room, handing each segment to the
  /// workers once its blocks and the start of the next are in.
  void TopUp() {
    while (!ended_ && !direct_) {
      const uint32_t j = read_ + 1;
      const uint32_t g = (j - 1) / blocks_;
      if (g >= released_ + ring_.size()) break;
      int got;
      try {
        got = real_->ReadBlock(Block(j), kBlockSize);
      } catch (...) {
        thrown_ = std::current_exception();
        got = 0;
      }
      read_ = j;
      if (got != static_cast<int>(kBlockSize)) {
        ended_ = true;
        end_result_ = got;
      }
      if ((j - 1) % blocks_ == 0 && g > 0) {
        Segment& prev = ring_[(g - 1) % ring_.size()];
        const unsigned tail = got <= 0                        ? 0
                              : got < static_cast<int>(kTail) ? static_cast<unsigned>(got)
                                                              : kTail;
        uint8_t* end = prev.data.get() + size_t{blocks_} * kBlockSize;
        std::memcpy(end, Block(j), tail);
        std::memset(end + tail, 0, kTail + kSlack - tail);
        prev.avail = blocks_ * kBlockSize + tail;
        pool_.Submit(g - 1);
      }
    }
  }

  /// The caller's thread is done with segment `k` (and every one before it).
  void Release(uint32_t k) {
    if (k < pool_.submitted()) pool_.Wait(k);
    released_ = k + 1;
  }

  uint8_t* Block(uint32_t j) {
    const uint32_t g = (j - 1) / blocks_;
    return ring_[g % ring_.size()].data.get() + size_t{(j - 1) % blocks_} * kBlockSize;
  }

  uint32_t current_ = 0;  // the block the input buffer holds
  uint32_t next_ = 1;     // the block it gets at its next read

 private:
  BlockSource* real_;
  std::vector<Segment>& ring_;
  unsigned blocks_;
  SegmentPool& pool_;
  uint32_t read_ = 0;      // blocks read from the real source
  uint32_t released_ = 0;  // segments the caller's thread is done with
  bool ended_ = false;     // block read_ was the last: short, failed or thrown
  bool direct_ = false;
  int end_result_ = 0;
  std::exception_ptr thrown_;
};

// Copies bytes from `from` to `to` up to the first run marker or `n` bytes,
// eight at a time, looking for the marker in the same pass; how many.
inline size_t CopyPlain(const uint8_t* from, size_t n, uint8_t* to) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, from + i, 8);
    std::memcpy(to + i, &word, 8);
    const uint64_t x = word ^ (kOnes * kRunMarker);
    // The lowest byte of x that is 0 sets the top bit of its byte here (the
    // ones above it may be set wrongly, the lowest never is).
    const uint64_t zero = (x - kOnes) & ~x & (kOnes << 7);
    if (zero != 0) return i + static_cast<size_t>(std::countr_zero(zero) / 8);
  }
  while (i < n && from[i] != kRunMarker) {
    to[i] = from[i];
    ++i;
  }
  return i;
}

// The caller's thread in a threaded decode: the true walk, the run-length layer,
// the checksum and every block write, in order.
class TrueWalk {
 public:
  TrueWalk(const Tables& tables, unsigned width, InputBuffer& in, const NodeTable& table,
           OutputBuffer& out, AheadSource& ahead)
      : tables_(tables),
        width_(width),
        mask_((uint64_t{1} << width) - 1),
        lookups_(kRefillBits / width >= 4 ? 4 : 3),
        in_(in),
        table_(table),
        out_(out),
        ahead_(ahead),
        obuf_(out.data()) {
    bits_.pos = in.pos();
    bits_.len = in.len();
    opos_ = from_ = out.count();
  }

  uint64_t Bit() const {
    return (uint64_t{ahead_.current_} * kBlockSize + bits_.pos) * 8 - bits_.count;
  }

  /// Decodes on this thread until the walk stands at or past `target`; false
  /// once the decode has ended.
  bool DecodeTo(uint64_t target) {
    for (;;) {
      const uint64_t at = Bit();
      if (at >= target) return true;
      if (!pending_) {
        const uint64_t start = uint64_t{ahead_.current_} * kBlockSize;
        const uint64_t byte = target / 8;
        const unsigned len =
            byte < start + bits_.len ? static_cast<unsigned>(byte - start) : bits_.len;
        if (len >= bits_.pos + 8) {
          if (lookups_ == 4) {
            FastStint<4>(tables_, bits_, in_.data(), len, obuf_, opos_, last_, mask_);
          } else {
            FastStint<3>(tables_, bits_, in_.data(), len, obuf_, opos_, last_, mask_);
          }
          if (Bit() >= target) return true;
        }
      }
      if (!Put(DecodeSymbol(bits_, in_, table_, tables_.single, width_))) return false;
    }
  }

  /// One symbol decoded here; false once the decode has ended.
  bool Step() { return Put(DecodeSymbol(bits_, in_, table_, tables_.single, width_)); }

  /// A worker's symbols, true ones; false when a write failed.
  bool Take(const uint8_t* p, const uint8_t* end) {
    while (p < end) {
      if (pending_) {
        if (!Put(*p++)) return false;
        continue;
      }
      if (*p == kRunMarker) {
        // A marker with its count beside it and room for any run in the
        // block (so no write is due): stored here, a run in whole words (the
        // buffer has spare bytes past a block). Binary has one about every
        // 28 bytes.
        if (end - p >= 2 && opos_ + 256 <= kBlockSize) {
          const unsigned c = p[1];
          p += 2;
          if (c == 0) {
            obuf_[opos_++] = static_cast<uint8_t>(kRunMarker);
          } else {
            const unsigned copies = c >= 2 ? c - 1 : 1;
            const uint64_t pattern = 0x0101010101010101ull * last_;
            for (unsigned j = 0; j < copies; j += 8) std::memcpy(obuf_ + opos_ + j, &pattern, 8);
            opos_ += copies;
          }
          continue;
        }
        pending_ = true;
        ++p;
        continue;
      }
      // Plain bytes, up to a marker, the end, or the block's room.
      if (opos_ == kBlockSize && !WriteFull()) return false;
      const size_t room = kBlockSize - opos_;
      const size_t n = static_cast<size_t>(end - p) < room ? static_cast<size_t>(end - p) : room;
      const size_t plain = CopyPlain(p, n, obuf_ + opos_);
      last_ = p[plain - 1];
      opos_ += static_cast<unsigned>(plain);
      p += plain;
    }
    return true;
  }

  /// Stands the walk at `bit`, a symbol start in a block read ahead.
  void Jump(uint64_t bit) {
    const uint64_t byte = bit / 8;
    const unsigned shift = static_cast<unsigned>(bit % 8);
    auto j = static_cast<uint32_t>(byte / kBlockSize);
    auto o = static_cast<unsigned>(byte % kBlockSize);
    bits_.acc = 0;
    bits_.count = 0;
    if (o == 0 && shift == 0) {
      // At the end of the block before: the next read, if the walk goes on,
      // is the buffer's own, as it would have been.
      --j;
      o = kBlockSize;
      if (j != ahead_.current_) {
        ahead_.current_ = j;
        ahead_.next_ = j + 1;
        in_.set_pos(in_.len());
      }
    } else if (j != ahead_.current_) {
      ahead_.next_ = j;
      in_.set_pos(in_.len());
      in_.Fill();
    }
    bits_.pos = o;
    bits_.len = in_.len();
    if (shift != 0) {
      Refill(bits_, in_.data());
      bits_.acc >>= shift;
      bits_.count -= shift;
    }
  }

  DecodeResult Finish() {
    if (!result_.write_failed) {
      out_.set_count(opos_);
      sum_ += SumBytes(obuf_ + from_, opos_ - from_);
      bytes_ += opos_ - from_;
    }
    in_.set_pos(bits_.pos);
    result_.checksum = static_cast<uint16_t>(sum_);
    result_.bytes = bytes_;
    return result_;
  }

 private:
  // The run-length layer, as the one-thread loop has it: s < 0 is the end.
  bool Put(int s) {
    if (pending_) {
      pending_ = false;
      if (s == 0) return PutByte(kRunMarker);
      unsigned copies = s >= 2 ? static_cast<unsigned>(s - 1) : 1;
      while (copies > 0) {
        if (opos_ == kBlockSize && !WriteFull()) return false;
        const unsigned room = copies < kBlockSize - opos_ ? copies : kBlockSize - opos_;
        std::memset(obuf_ + opos_, last_, room);
        opos_ += room;
        copies -= room;
      }
      return s >= 0;
    }
    if (s < 0) return false;
    if (s == kRunMarker) {
      pending_ = true;
      return true;
    }
    last_ = static_cast<uint8_t>(s);
    return PutByte(last_);
  }

  bool PutByte(uint8_t byte) {
    // A full buffer is written only when another byte arrives.
    if (opos_ == kBlockSize && !WriteFull()) return false;
    obuf_[opos_++] = byte;
    return true;
  }

  // Writes the full buffer (the checksum first, as the write may fail).
  bool WriteFull() {
    sum_ += SumBytes(obuf_ + from_, kBlockSize - from_);
    bytes_ += kBlockSize - from_;
    from_ = 0;
    out_.set_count(opos_);
    if (!out_.WriteFull()) {
      result_.write_failed = true;
      return false;
    }
    opos_ = 0;
    return true;
  }

  const Tables& tables_;
  const unsigned width_;
  const uint64_t mask_;
  const unsigned lookups_;
  InputBuffer& in_;
  const NodeTable& table_;
  OutputBuffer& out_;
  AheadSource& ahead_;
  uint8_t* const obuf_;
  Bits bits_;
  unsigned opos_ = 0;
  unsigned from_ = 0;
  uint32_t sum_ = 0;
  uint64_t bytes_ = 0;
  uint8_t last_ = 0;
  bool pending_ = false;  // a run marker was taken and its count is next
  DecodeResult result_;
};

// Puts the input buffer's own source back when the decode ends, however.
struct SourceBack {
  InputBuffer& in;
  BlockSource* source;
  ~SourceBack() { in.ReplaceSource(source); }
};

// The threaded decode; none when it cannot start (no memory, no thread, no
// source), and nothing is then read or written.
std::optional<DecodeResult> DecodeThreaded(const Tables& tables, unsigned width, InputBuffer& in,
                                           const NodeTable& table, OutputBuffer& out,
                                           const DecodeThreads& threads,
                                           const SegmentShape& shape) {
  const unsigned blocks = shape.blocks < 1 ? 1 : shape.blocks;
  const unsigned record = shape.recorded < 1 ? 1 : shape.recorded;
  const unsigned room = shape.room != 0 ? shape.room : blocks * kBlockSize / 2 * 3;
  const unsigned wanted =
      threads.count - 1 < Decoder::kMaxWorkers ? threads.count - 1 : Decoder::kMaxWorkers;
  // The segment the caller's thread is on, one for each worker, and one being read.
  const size_t slots = size_t{wanted} + 3;
  std::vector<Segment> ring(slots);
  for (Segment& seg : ring) {
    seg.data.reset(new (std::nothrow) uint8_t[size_t{blocks} * kBlockSize + kTail + kSlack]);
    seg.symbols.reset(new (std::nothrow) uint8_t[size_t{room} + 16]);
    seg.starts.reset(new (std::nothrow) uint32_t[record]);
    if (!seg.data || !seg.symbols || !seg.starts) return std::nullopt;
  }
  const SegmentWalk walk{&tables, &table, (uint64_t{1} << width) - 1, blocks * kBlockSize * 8,
                         record,  room};
  SegmentPool pool(walk, ring);
  // One worker alone is slower than the caller's thread alone (a worker's loop
  // takes symbols one by one near each segment's start and three lookups a
  // word after that): measured 0.110 s against 0.085 s for 64 MiB of text.
  if (pool.Start(wanted, threads) < 2) return std::nullopt;
  BlockSource* real = in.ReplaceSource(nullptr);
  SourceBack back{in, real};
  if (real == nullptr) return std::nullopt;
  AheadSource ahead(real, ring, blocks, pool);
  in.ReplaceSource(&ahead);
  TrueWalk walker(tables, width, in, table, out, ahead);
  auto segment_start = [&](uint32_t k) {
    return (uint64_t{1} + uint64_t{k} * blocks) * kBlockSize * 8;
  };
  ahead.TopUp();
  bool going = walker.DecodeTo(segment_start(0));
  for (uint32_t k = 0; going; ++k) {
    ahead.TopUp();
    if (k >= pool.submitted()) {
      // The input ends in this segment (or the walk left the blocks read ahead).
      going = walker.DecodeTo(UINT64_MAX);
      break;
    }
    const uint64_t base = segment_start(k);
    const uint64_t next = segment_start(k + 1);
    const Segment& seg = pool.Wait(k);
    unsigned i = 0;
    while (going) {
      const uint64_t at = walker.Bit();
      if (at >= base + seg.stop) break;
      const auto rel = static_cast<uint32_t>(at - base);
      while (i < seg.recorded && seg.starts[i] < rel) ++i;
      if (i == seg.recorded) break;
      if (seg.starts[i] == rel) {
        // From a start the worker recorded, its walk is the true one.
        going = walker.Take(seg.symbols.get() + i, seg.symbols.get() + seg.count);
        if (going) walker.Jump(base + seg.stop);
        break;
      }
      going = walker.Step();
    }
    if (going) going = walker.DecodeTo(next);
    ahead.Release(k);
  }
  pool.Stop();
  return walker.Finish();
}

}  // namespace

Decoder::Decoder() : tables_(std::make_unique_for_overwrite<Tables>()) {}

Decoder::~Decoder() = default;

DecodeResult Decoder::Decode(InputBuffer& in, const NodeTable& table, OutputBuffer& out,
                             const DecodeThreads& threads) {
  Tables& tables = *tables_;
  const unsigned width = ChooseWidth(table);
  const uint64_t mask = (uint64_t{1} << width) - 1;
  const unsigned lookups = kRefillBits / width >= 4 ? 4 : 3;
  FillSingle(tables.single, table, width, 0, 0, 0);
  FillMulti(tables, width);
  // Threads (two workers at least) from a full first block on, so that blocks
  // are numbered from it.
  if (threads.count > 2 && in.len() == kBlockSize) {
    if (auto result = DecodeThreaded(tables, width, in, table, out, threads, shape_)) {
      return *result;
    }
  }
  Bits bits;
  bits.pos = in.pos();
  bits.len = in.len();
  uint8_t* const obuf = out.data();
  unsigned opos = out.count();
  DecodeResult result;
  // The checksum and the byte count are taken over the output buffer when it is
  // written, and over what it holds at the end; `from` is where this call's
  // bytes start in the buffer.
  uint32_t sum = 0;
  uint64_t bytes = 0;
  unsigned from = opos;
  uint8_t last = 0;
  // Writes the full buffer (the checksum first, as the write may fail).
  auto write_full = [&]() -> bool {
    sum += SumBytes(obuf + from, kBlockSize - from);
    bytes += kBlockSize - from;
    from = 0;
    out.set_count(opos);
    if (!out.WriteFull()) {
      result.write_failed = true;
      return false;
    }
    opos = 0;
    return true;
  };
  for (;;) {
    if (lookups == 4) {
      FastStint<4>(tables, bits, in.data(), bits.len, obuf, opos, last, mask);
    } else {
      FastStint<3>(tables, bits, in.data(), bits.len, obuf, opos, last, mask);
    }
    const int s = DecodeSymbol(bits, in, table, tables.single, width);
    if (s < 0) break;
    uint8_t byte;
    if (s != kRunMarker) {
      last = byte = static_cast<uint8_t>(s);
    } else {
      const int c = DecodeSymbol(bits, in, table, tables.single, width);
      if (c == 0) {
        byte = kRunMarker;
      } else if (c == 1) {
        byte = last;
      } else {
        // c < 0: the code stream ended where a count was expected; one more copy.
        unsigned copies = c >= 2 ? static_cast<unsigned>(c - 1) : 1;
        bool ok = true;
        while (copies > 0) {
          if (opos == kBlockSize && !write_full()) {
            ok = false;
            break;
          }
          const unsigned room = copies < kBlockSize - opos ? copies : kBlockSize - opos;
          std::memset(obuf + opos, last, room);
          opos += room;
          copies -= room;
        }
        if (!ok || c < 0) break;
        continue;
      }
    }
    // A full buffer is written only when another byte arrives.
    if (opos == kBlockSize && !write_full()) break;
    obuf[opos++] = byte;
  }
  if (!result.write_failed) {
    out.set_count(opos);
    sum += SumBytes(obuf + from, opos - from);
    bytes += opos - from;
  }
  in.set_pos(bits.pos);
  result.checksum = static_cast<uint16_t>(sum);
  result.bytes = bytes;
  return result;
}

}  // namespace fw::sq
