#include "platform/environment_lookup.h"

#include <gtest/gtest.h>

#include <string>

namespace fw {
namespace {

std::string Block(std::initializer_list<std::string> vars) {
  std::string b;
  for (const auto& v : vars) b += v + '\0';
  return b + '\0';
}

TEST(EnvironmentLookup, TheWholeNameIsCompared) {
  struct Case {
    std::vector<std::string> block;
    const char* name;
    bool found;
    std::string value;
  } cases[] = {
      {{"HOME=C:\\", "PATH=C:\\BIN;C:\\DOS"}, "PATH", true, "C:\\BIN;C:\\DOS"},
      {{"PATHX=1", "PATH=2"}, "PATH", true, "2"},
      {{"PATHX=1"}, "PATH", false, ""},
      {{"PAT=1", "PATH"}, "PATH", false, ""},     // a string without '=' names no variable
      {{"path=x"}, "PATH", false, ""},            // case-sensitive
      {{"PATH=", "PATH=2"}, "PATH", true, ""},    // the first one wins, empty or not
      {{"COMSPEC=A=B"}, "COMSPEC", true, "A=B"},  // the value is what follows the first '='
      {{}, "PATH", false, ""},
  };
  for (const Case& c : cases) {
    std::string block;
    for (const std::string& s : c.block) block += s + '\0';
    block += '\0';
    std::string value = "stale";
    EXPECT_EQ(LookupInEnvironmentBlock(block, c.name, value), c.found) << block;
    EXPECT_EQ(value, c.value) << block;
  }
}

TEST(EnvironmentLookup, NothingIsLostBehindLongVariables) {
  // A stock LS_COLORS is some 1,750 bytes; the values found may be as long.
  const std::string colors = "LS_COLORS=" + std::string(1753, 'x');
  const std::string long_path = std::string(3000, 'p');
  std::string value;
  EXPECT_EQ(LookupInEnvironmentBlock(Block({colors, "PATH=C:\\BIN", "COMSPEC=" + long_path}),
                                     "PATH", value),
            true);
  EXPECT_EQ(value, "C:\\BIN");
  EXPECT_EQ(LookupInEnvironmentBlock(Block({colors, "PATH=C:\\BIN", "COMSPEC=" + long_path}),
                                     "COMSPEC", value),
            true);
  EXPECT_EQ(value, long_path);
}

}  // namespace
}  // namespace fw
