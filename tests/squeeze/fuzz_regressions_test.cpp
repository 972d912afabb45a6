// Every file of the fuzzer's seed corpus, and every input the fuzzer ever found
// a fault with (kept under a name saying what it broke), through both decoders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "differential.h"

namespace fw_test {
namespace {

std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

TEST(FuzzRegressions, CorpusFilesDecodeAlikeInBothDecoders) {
  const std::filesystem::path dir =
      std::filesystem::path(FILEWARD_SOURCE_DIR) / "fuzz" / "corpus" / "unsqueeze_fuzzer";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const auto bytes = ReadAll(entry.path());
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_EQ(CompareUnsqueeze(bytes), "");
    EXPECT_EQ(CompareUnsqueeze(bytes, 1), "");
    ++files;
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace fw_test
