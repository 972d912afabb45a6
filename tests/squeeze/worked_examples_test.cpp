// The worked examples of the squeezed format, byte for byte.
#include <gtest/gtest.h>

#include <random>

#include "codec/memory_codec.h"
#include "codec/rle_encoder.h"
#include "reference_codec.h"
#include "squeeze_test_util.h"

namespace fw_test {
namespace {

using fw::sq::SqueezeToMemory;
using fw::sq::UnsqueezeFromMemory;

struct Example {
  const char* text;
  const char* name;
  std::vector<uint8_t> squeezed;
};

TEST(WorkedExamples, SqueezeGivesTheDocumentedBytes) {
  const Example examples[] = {
      {"abc", "ABC.TXT", {0x76, 0xFF, 0x26, 0x01, 0x41, 0x42, 0x43, 0x2E, 0x54,
                          0x58, 0x54, 0x00, 0x03, 0x00, 0x01, 0x00, 0x02, 0x00,
                          0x9D, 0xFF, 0x9C, 0xFF, 0x9E, 0xFF, 0xFF, 0xFE, 0xE1}},
      {"", "EMPTY", {0x76, 0xFF, 0x00, 0x00, 0x45, 0x4D, 0x50, 0x54, 0x59, 0x00, 0x00, 0x00}},
      {"A",
       "A.TXT",
       {0x76, 0xFF, 0x41, 0x00, 0x41, 0x2E, 0x54, 0x58, 0x54, 0x00, 0x01, 0x00, 0xBE, 0xFF, 0xFF,
        0xFE, 0x02}},
      // A drive prefix is not stored.
      {"A",
       "C:A.TXT",
       {0x76, 0xFF, 0x41, 0x00, 0x41, 0x2E, 0x54, 0x58, 0x54, 0x00, 0x01, 0x00, 0xBE, 0xFF, 0xFF,
        0xFE, 0x02}},
  };
  for (const Example& e : examples) {
    SCOPED_TRACE(e.name);
    const auto input = Bytes(e.text);
    EXPECT_EQ(SqueezeToMemory(input, e.name), e.squeezed);
    EXPECT_EQ(ref::Squeeze(input, e.name), e.squeezed);
    const auto back = UnsqueezeFromMemory(e.squeezed);
    ASSERT_EQ(back.header, fw::sq::HeaderStatus::kOk);
    EXPECT_EQ(back.output, input);
    EXPECT_TRUE(back.checksum_ok);
  }
}

std::vector<int> FastSymbols(const std::vector<uint8_t>& bytes, size_t piece) {
  fw::sq::RunLengthEncoder rle;
  rle.Reset();
  std::vector<int> out;
  struct {
    std::vector<int>& out;
    void operator()(int s) { out.push_back(s); }
    void Literals(const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); }
  } emit{out};
  // Fed in pieces, so runs cross the piece boundaries. Each piece is copied
  // into a buffer of its own whose bytes past the piece differ from its last
  // byte, so an encoder that looked past its bytes would miss a run going on in
  // the next piece.
  for (size_t i = 0; i < bytes.size(); i += piece) {
    const size_t n = std::min(piece, bytes.size() - i);
    std::vector<uint8_t> own(bytes.begin() + static_cast<long>(i),
                             bytes.begin() + static_cast<long>(i + n));
    own.resize(n + 32, static_cast<uint8_t>(own.back() == 'z' ? 'y' : 'z'));
    rle.Feed(own.data(), n, emit);
  }
  rle.Finish(emit);
  return out;
}

TEST(WorkedExamples, RunLengthSymbolStreams) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::vector<int> symbols;
  };
  std::vector<Case> cases = {
      {Bytes("AAAA"), {0x41, 0x90, 0x04, 256}},
      {std::vector<uint8_t>(256, 0x41), {0x41, 0x90, 0xFF, 0x41, 256}},
      {{0x90, 0x90}, {0x90, 0x00, 0x90, 0x00, 256}},
      {std::vector<uint8_t>(255, 0x41), {0x41, 0x90, 0xFF, 256}},
      {std::vector<uint8_t>(257, 0x41), {0x41, 0x90, 0xFF, 0x41, 0x41, 256}},
      {std::vector<uint8_t>(258, 0x41), {0x41, 0x90, 0xFF, 0x41, 0x90, 0x03, 256}},
      {Bytes("AAB"), {0x41, 0x41, 0x42, 256}},
      {{0x41, 0x90, 0x41, 0x41, 0x41}, {0x41, 0x90, 0x00, 0x41, 0x90, 0x03, 256}},
      {{}, {256}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    EXPECT_EQ(ref::SymbolStream(c.bytes), c.symbols);
    for (size_t piece : {size_t{1}, size_t{3}, size_t{10000}}) {
      EXPECT_EQ(FastSymbols(c.bytes, piece), c.symbols);
    }
  }
}

// Runs of one, two, three and more of a small alphabet with 90 bytes among
// them, fed in pieces of every small size, so runs and the two bytes the span
// scan leaves to the run step fall on every side of a piece boundary.
TEST(WorkedExamples, RunLengthLayerAgreesWithTheStateEncoderInAnyPieces) {
  std::mt19937 rng(90);
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> bytes;
    const size_t size = rng() % 400;
    while (bytes.size() < size) {
      const uint8_t b = rng() % 5 == 0 ? 0x90 : static_cast<uint8_t>('a' + rng() % 3);
      const size_t n = rng() % 4 == 0 ? 1 + rng() % 300 : 1 + rng() % 4;
      bytes.insert(bytes.end(), n, b);
    }
    const auto want = ref::SymbolStream(bytes);
    const size_t piece = 1 + rng() % 40;
    ASSERT_EQ(FastSymbols(bytes, piece), want) << "round " << round << ", pieces of " << piece;
  }
}

TEST(WorkedExamples, EscapedMarkerThenRunRepeatsTheByteBeforeTheEscape) {
  const auto file =
      SqueezedFromSymbols({0x41, 0x90, 0x00, 0x90, 0x05, 256}, "R.TXT", 0x41 * 5 + 0x90);
  const auto back = UnsqueezeFromMemory(file);
  ASSERT_EQ(back.header, fw::sq::HeaderStatus::kOk);
  EXPECT_EQ(back.output, (std::vector<uint8_t>{0x41, 0x90, 0x41, 0x41, 0x41, 0x41}));
  EXPECT_TRUE(back.checksum_ok);
}

}  // namespace
}  // namespace fw_test
