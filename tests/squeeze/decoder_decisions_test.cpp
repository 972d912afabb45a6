// How the unsqueezer core decides on every kind of header and code stream,
// malformed ones included. Each case is also run through the plain decoder.
#include <gtest/gtest.h>

#include <string>

#include "codec/memory_codec.h"
#include "differential.h"
#include "squeeze_test_util.h"

namespace fw_test {
namespace {

using fw::sq::HeaderStatus;

std::vector<uint8_t> Header(std::initializer_list<int> after_magic) {
  std::vector<uint8_t> v = {0x76, 0xFF};
  for (int b : after_magic) v.push_back(static_cast<uint8_t>(b));
  return v;
}

void Append(std::vector<uint8_t>& v, std::initializer_list<int> bytes) {
  for (int b : bytes) v.push_back(static_cast<uint8_t>(b));
}

TEST(DecoderDecisions, HeaderTable) {
  std::vector<uint8_t> long_name = {0x76, 0xFF, 0, 0};
  long_name.insert(long_name.end(), 64, 'N');
  Append(long_name, {0, 0, 0});
  std::vector<uint8_t> name_63 = {0x76, 0xFF, 0, 0};
  name_63.insert(name_63.end(), 63, 'N');
  Append(name_63, {0, 0, 0});
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    HeaderStatus status;
  } cases[] = {
      {"empty file", {}, HeaderStatus::kNotSqueezed},
      {"one byte", {0x76}, HeaderStatus::kNotSqueezed},
      {"wrong magic", {0x76, 0xFE, 0, 0, 'A', 0, 0, 0}, HeaderStatus::kNotSqueezed},
      {"magic byte order", {0xFF, 0x76, 0, 0, 'A', 0, 0, 0}, HeaderStatus::kNotSqueezed},
      {"end inside checksum", Header({0x12}), HeaderStatus::kDamaged},
      {"end before name", Header({0x12, 0x34}), HeaderStatus::kDamaged},
      {"end inside name", Header({0, 0, 'A', 'B'}), HeaderStatus::kDamaged},
      {"end inside count", Header({0, 0, 'A', 0, 1}), HeaderStatus::kDamaged},
      {"end inside table", Header({0, 0, 'A', 0, 1, 0, 0xFF, 0xFF, 0xFF}), HeaderStatus::kDamaged},
      {"count 257", Header({0, 0, 'A', 0, 0x01, 0x01}), HeaderStatus::kBadNodeCount},
      {"count -1", Header({0, 0, 'A', 0, 0xFF, 0xFF}), HeaderStatus::kBadNodeCount},
      {"child index = N", Header({0, 0, 'A', 0, 1, 0, 1, 0, 0xFF, 0xFE}), HeaderStatus::kDamaged},
      {"child index far out", Header({0, 0, 'A', 0, 1, 0, 0xFF, 0x7F, 0xFF, 0xFE}),
       HeaderStatus::kDamaged},
      {"leaf below -257", Header({0, 0, 'A', 0, 1, 0, 0xFE, 0xFE, 0xFF, 0xFE}),
       HeaderStatus::kDamaged},
      {"name of 64 characters", long_name, HeaderStatus::kNameTooLong},
      {"name of 63 characters", name_63, HeaderStatus::kOk},
      {"count 0, no code", Header({0, 0, 'A', 0, 0, 0}), HeaderStatus::kOk},
      {"count 256",
       [] {
         auto v = Header({0, 0, 'A', 0, 0x00, 0x01});
         for (int k = 0; k < 256; ++k) Append(v, {0xFF, 0xFE, 0xFF, 0xFE});
         return v;
       }(),
       HeaderStatus::kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fw::sq::UnsqueezeFromMemory(c.file).header, c.status);
    EXPECT_EQ(CompareUnsqueeze(c.file), "");
  }
}

// The output of a code stream built from the given symbols (256 = end).
std::vector<uint8_t> Decode(const std::vector<int>& symbols, bool* checksum_ok = nullptr) {
  const auto file = SqueezedFromSymbols(symbols, "T.TXT", 0);
  EXPECT_EQ(CompareUnsqueeze(file), "");
  const auto r = fw::sq::UnsqueezeFromMemory(file);
  EXPECT_EQ(r.header, HeaderStatus::kOk);
  if (checksum_ok) *checksum_ok = r.checksum_ok;
  return r.output;
}

TEST(DecoderDecisions, RunLengthRules) {
  using V = std::vector<uint8_t>;
  // A marker before any plain byte repeats 00: the last plain byte starts as 00.
  EXPECT_EQ(Decode({0x90, 0x04, 256}), (V{0, 0, 0}));
  EXPECT_EQ(Decode({0x90, 0x01, 0x41, 256}), (V{0x00, 0x41}));
  // Counts 1 and 2 both give one further copy.
  EXPECT_EQ(Decode({0x41, 0x90, 0x01, 256}), (V{0x41, 0x41}));
  EXPECT_EQ(Decode({0x41, 0x90, 0x02, 256}), (V{0x41, 0x41}));
  EXPECT_EQ(Decode({0x41, 0x90, 0x03, 256}), (V{0x41, 0x41, 0x41}));
  // The end where a count is expected: one more copy of the last plain byte.
  EXPECT_EQ(Decode({0x41, 0x90, 256, 0x42, 0x43}), (V{0x41, 0x41}));
  // Nothing after the end symbol is decoded.
  EXPECT_EQ(Decode({0x41, 256, 0x42}), (V{0x41}));
  // A run longer than a block is written across the block boundary.
  std::vector<int> many = {0x42};
  for (int i = 0; i < 50; ++i) {
    many.push_back(0x90);
    many.push_back(0xFF);
  }
  many.push_back(256);
  EXPECT_EQ(Decode(many), V(1 + 50 * 254, 0x42));
}

TEST(DecoderDecisions, CutCodeStreams) {
  const auto data = SeededData(7, 30000, 1);
  const auto whole = fw::sq::SqueezeToMemory(data, "CUT.TXT");
  // Cut inside the code stream: what the rules give, and the checksum fails.
  for (size_t keep : {whole.size() - 1000, whole.size() / 2, whole.size() / 10}) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(keep));
    SCOPED_TRACE(keep);
    EXPECT_EQ(CompareUnsqueeze(cut), "");
    const auto r = fw::sq::UnsqueezeFromMemory(cut);
    EXPECT_EQ(r.header, HeaderStatus::kOk);
    EXPECT_LT(r.output.size(), data.size());
    EXPECT_FALSE(r.checksum_ok);
  }
  // A cut that only removes end-symbol bits restores the whole file.
  // A file whose last byte holds nothing but end-symbol bits.
  std::vector<int> syms(8, 'x');
  syms.push_back(256);
  auto file = SqueezedFromSymbols(syms, "X.TXT", static_cast<uint16_t>(8 * 'x'));
  const auto full = fw::sq::UnsqueezeFromMemory(file);
  ASSERT_EQ(full.output, std::vector<uint8_t>(8, 'x'));
  // 'x' and the end symbol have 1-bit codes: 8 x's fill the first byte exactly.
  ASSERT_EQ(file.size(), full.info.name_length + 7u + 4u + 2u);
  file.pop_back();
  const auto r = fw::sq::UnsqueezeFromMemory(file);
  EXPECT_EQ(r.output, std::vector<uint8_t>(8, 'x'));
  EXPECT_TRUE(r.checksum_ok);
  EXPECT_EQ(CompareUnsqueeze(file), "");
}

TEST(DecoderDecisions, TablesWithCyclesEndWithTheInput) {
  // Node 0 leads to itself on both bits: no symbol is ever reached.
  auto self = Header({0, 0, 'A', 0, 1, 0, 0, 0, 0, 0});
  self.insert(self.end(), 20000, 0x5A);
  // Node 0 and node 1 point at each other; one path reaches 'A'.
  auto pair = Header({0, 0, 'A', 0, 2, 0, 1, 0, 0xBE, 0xFF, 0, 0, 0, 0});
  pair.insert(pair.end(), 30000, 0xA5);
  for (const auto& file : {self, pair}) {
    const auto r = fw::sq::UnsqueezeFromMemory(file);
    EXPECT_EQ(r.header, HeaderStatus::kOk);
    EXPECT_EQ(CompareUnsqueeze(file), "");
  }
}

TEST(DecoderDecisions, FailedWritesStopWhereThePlainDecoderStops) {
  const auto data = SeededData(11, 45000, 2);
  const auto file = fw::sq::SqueezeToMemory(data, "W.BIN");
  for (int nth = 1; nth <= 6; ++nth) {
    SCOPED_TRACE(nth);
    EXPECT_EQ(CompareUnsqueeze(file, nth), "");
    const auto r = FastUnsqueeze(file, nth);
    EXPECT_EQ(r.write_failed, nth <= 5);  // 45000 bytes: four full blocks and a remainder
  }
}

}  // namespace
}  // namespace fw_test
