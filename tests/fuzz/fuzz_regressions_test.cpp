// Every input kept for the fuzz targets: the seed corpus of each target
// (fuzz/corpus/<target>/, names as the fuzzer gave them) and every input a
// target ever found a fault with (fuzz/crashers/<target>/, each kept under a
// name saying what it broke), run through the target's own checks in this
// build, and the squeezed ones through both decoders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "harness/transcript.h"
#include "squeeze/differential.h"

namespace fw_test {
namespace {

namespace fs = std::filesystem;

const fs::path kFuzz = fs::path(FILEWARD_SOURCE_DIR) / "fuzz";

std::vector<uint8_t> ReadAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// The targets: one fuzz/<target>.cpp each.
std::set<std::string> Targets() {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(kFuzz)) {
    const std::string name = e.path().stem().string();
    if (e.path().extension() == ".cpp" && name.size() > 7 &&
        name.compare(name.size() - 7, 7, "_fuzzer") == 0)
      names.insert(name);
  }
  return names;
}

// The kept inputs of one target under `kind` ("corpus" or "crashers").
std::vector<fs::path> Inputs(const std::string& kind, const std::string& target) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(kFuzz / kind / target, ec))
    if (e.is_regular_file()) files.push_back(e.path());
  return files;
}

// Runs the target's replay program on one input: its exit code (-1 when a
// check or a sanitizer stopped it) and what it wrote.
int Replay(const std::string& target, const fs::path& input, std::string& output) {
  int out[2];
  if (::pipe(out) != 0) return -2;
  const int in = ::open("/dev/null", O_RDONLY);
  const pid_t pid = SpawnChild({std::string(FUZZ_REPLAY_DIR) + "/" + target + "_replay", input}, {},
                               "", in, out[1], out[1]);
  ::close(in);
  ::close(out[1]);
  char buf[4096];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) output.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FuzzRegressions, EveryKeptInputOfEveryTargetPassesTheTargetsChecks) {
  const std::set<std::string> targets = Targets();
  ASSERT_FALSE(targets.empty());
  // Inputs kept for a target that no longer exists would be run by nothing.
  for (const char* kind : {"corpus", "crashers"}) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(kFuzz / kind, ec))
      EXPECT_TRUE(targets.count(e.path().filename().string())) << "no target for " << e.path();
  }
  int inputs = 0;
  for (const std::string& target : targets) {
    ASSERT_TRUE(fs::exists(std::string(FUZZ_REPLAY_DIR) + "/" + target + "_replay")) << target;
    for (const char* kind : {"corpus", "crashers"}) {
      for (const fs::path& input : Inputs(kind, target)) {
        SCOPED_TRACE(input.string());
        std::string output;
        EXPECT_EQ(Replay(target, input, output), 0) << output;
        ++inputs;
      }
    }
  }
  EXPECT_GT(inputs, 0);
}

// A crasher's name says what it broke; a hash or libFuzzer's crash-<hash>
// says nothing.
TEST(FuzzRegressions, EveryCrasherIsNamedForWhatItBroke) {
  for (const std::string& target : Targets()) {
    for (const fs::path& input : Inputs("crashers", target)) {
      const std::string name = input.filename().string();
      SCOPED_TRACE(input.string());
      EXPECT_NE(name.find_first_not_of("0123456789abcdef"), std::string::npos);
      for (const char* prefix : {"crash-", "leak-", "timeout-", "oom-", "slow-unit-"})
        EXPECT_NE(name.rfind(prefix, 0), 0u);
    }
  }
}

TEST(FuzzRegressions, CorpusFilesDecodeAlikeInBothDecoders) {
  int files = 0;
  for (const char* kind : {"corpus", "crashers"}) {
    for (const fs::path& input : Inputs(kind, "unsqueeze_fuzzer")) {
      const auto bytes = ReadAll(input);
      SCOPED_TRACE(input.string());
      EXPECT_EQ(CompareUnsqueeze(bytes), "");
      EXPECT_EQ(CompareUnsqueeze(bytes, 1), "");
      ++files;
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace fw_test
