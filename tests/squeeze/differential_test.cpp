// The fast decoder against the plain bit-by-bit one on seeded squeezed files and
// on damaged copies of them: same decision, bytes, checksum, and the same block
// reads and writes in the same order.
#include "differential.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "codec/memory_codec.h"
#include "squeeze_test_util.h"

namespace fw_test {
namespace {

TEST(Differential, SeededFilesAndDamagedCopies) {
  std::mt19937 rng(20261220);
  for (int round = 0; round < 120; ++round) {
    const size_t size = rng() % 3 == 0 ? rng() % 50 : rng() % 40000;
    const auto data = SeededData(static_cast<uint32_t>(round), size, round);
    const auto good = fw::sq::SqueezeToMemory(data, "D.BIN");
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(CompareUnsqueeze(good), "");
    for (int damage = 0; damage < 8; ++damage) {
      auto bad = good;
      switch (damage % 4) {
        case 0:  // flip bytes anywhere, table included
          for (int i = 0; i < 3; ++i)
            bad[rng() % bad.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
          break;
        case 1:  // cut
          bad.resize(rng() % bad.size());
          break;
        case 2:  // random code stream after a good header
          for (size_t i = bad.size() / 2; i < bad.size(); ++i) bad[i] = static_cast<uint8_t>(rng());
          break;
        default:  // overwrite one table word with a node index or a leaf
          if (bad.size() > 20) {
            const size_t at = 12 + rng() % 8;
            bad[at] = static_cast<uint8_t>(rng() % 4);
            bad[at + 1] = static_cast<uint8_t>(rng() % 2 ? 0 : 0xFF);
          }
          break;
      }
      ASSERT_EQ(CompareUnsqueeze(bad), "") << "damage " << damage;
      ASSERT_EQ(CompareUnsqueeze(bad, 1 + static_cast<int>(rng() % 4)), "") << "damage " << damage;
    }
  }
}

TEST(Differential, RandomTablesOfEverySize) {
  std::mt19937 rng(4);
  for (int round = 0; round < 300; ++round) {
    const int n = static_cast<int>(rng() % 257);
    std::vector<uint8_t> f = {
        0x76, 0xFF, 0x12, 0x34, 'R', 0, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)};
    for (int k = 0; k < 2 * n; ++k) {
      // Mostly valid children: node indexes (often backwards, so cycles) or leaves.
      int v = rng() % 2 ? static_cast<int>(rng() % static_cast<unsigned>(n))
                        : -1 - static_cast<int>(rng() % 257);
      f.push_back(static_cast<uint8_t>(v));
      f.push_back(static_cast<uint8_t>(v >> 8));
    }
    const size_t code = rng() % 25000;
    for (size_t i = 0; i < code; ++i) f.push_back(static_cast<uint8_t>(rng()));
    ASSERT_EQ(CompareUnsqueeze(f), "") << "round " << round;
  }
}

}  // namespace
}  // namespace fw_test
