/*
 * Checks a lookup by name prefix in a DOS-style environment block: which string is chosen, what
 * value comes back, and how far the search reaches.
 */
#include "shell/environment_lookup.h"

#include <gtest/gtest.h>

#include <string>

namespace fw {
namespace {

// Ends each string with a NUL and the block with one more, so an empty list gives a single NUL.
std::string Block(std::initializer_list<std::string> vars) {
  std::string b;
  for (const auto& v : vars) b += v + '\0';
  return b + '\0';
}

TEST(EnvironmentLookup, FirstStringWithThePrefixWins) {
  std::string value;
  EXPECT_EQ(LookupInEnvironmentBlock(Block({"HOME=C:\\", "PATH=C:\\BIN;C:\\DOS"}), "PATH", value),
            1);
  EXPECT_EQ(value, "C:\\BIN;C:\\DOS");
  // A plain prefix test: PATHX comes first and wins.
  EXPECT_EQ(LookupInEnvironmentBlock(Block({"PATHX=1", "PATH=2"}), "PATH", value), 1);
  EXPECT_EQ(value, "1");
  // Case-sensitive.
  EXPECT_EQ(LookupInEnvironmentBlock(Block({"path=x"}), "PATH", value), -1);
  // The value still held "1" from the lookup before, so a miss must clear it.
  EXPECT_EQ(value, "");
  // The value is what follows the first '='.
  EXPECT_EQ(LookupInEnvironmentBlock(Block({"COMSPEC=A=B"}), "COMSPEC", value), 1);
  EXPECT_EQ(value, "A=B");
}

TEST(EnvironmentLookup, SearchesOnlyTheFirst1024Bytes) {
  // With its NUL this string takes 5 + 1100 + 1 = 1106 bytes, so PATH starts beyond byte 1024.
  std::string filler = "FILL=" + std::string(1100, 'x');
  std::string value = "stale";
  EXPECT_EQ(LookupInEnvironmentBlock(Block({filler, "PATH=late"}), "PATH", value), -1);
  EXPECT_EQ(value, "");
  EXPECT_EQ(LookupInEnvironmentBlock(Block({}), "PATH", value), -1);
}

}  // namespace
}  // namespace fw
