#include "match/wildcard.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

struct NormalizeCase {
  const char* typed;
  const char* pattern;
};

TEST(NormalizeWildcard, BringsTypedTextIntoPatternForm) {
  const NormalizeCase cases[] = {
      {"*.*", "????????.???"},
      {"*.DOC", "????????.DOC"},
      {"*", "????????"},
      {"F*", "F???????"},
      {"ABC.*", "ABC.???"},
      {"B:X.TXT", "X.TXT"},
      {"B:*.TXT", "????????.TXT"},
      {"REPORT", "REPORT"},
      {"", ""},
      {"*.txt", "????????.TXT"},           // a-z upper-cased
      {"abcdefghij.txt", "ABCDEFGH.TXT"},  // name cut to its field
      {"A.TEXT", "A.TEX"},                 // extension cut to its field
      {"F*X.C", "F???????.C"},             // characters after '*' are dropped
      {"A?C", "A?C"},
      {"AB CD", "AB"},  // a blank ends the name
      {" AB", ""},      // no leading separators are skipped
      {",AB", ""},
      {"AB;CD", "AB"},
      {"AB.", "AB"},     // an empty extension gives no dot
      {"A.B.C", "A.B"},  // the second dot ends the extension
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeWildcard(c.typed), c.pattern) << c.typed;
}

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(MatchWildcard, FollowsTheFieldRules) {
  const MatchCase cases[] = {
      {"????????.???", "REPORT", true},
      {"????????.???", ".", true},
      {"????????.???", "..", true},
      {"????????.???", "A.B", true},
      {"????????", "REPORT", true},
      {"????????", "REPORT.TXT", false},
      {"????????.DOC", "A.DOC", true},
      {"????????.DOC", "MAIN.DOC", true},
      {"????????.DOC", "MAIN.DO", false},
      {"????????.DOC", "MAIN", false},
      {"ABC.???", "ABC", true},
      {"ABC.???", "ABC.X", true},
      {"ABC.???", "ABC.TXT", true},
      {"ABC.???", "ABCD.TXT", false},
      {"A??", "A", true},
      {"A??", "AB", true},
      {"A??", "ABC", true},
      {"A??", "ABCD", false},
      {"A?E", "ABE", true},
      {"A?E", "AXE", true},
      {"A?E", "AE", false},
      {"MAIN", "MAIN", true},
      {"MAIN", "MAIN.DOC", false},
      {"MAIN", "MAINS", false},
      {"A.?", "A", true},
      {"A.?", "A.B", true},
      {"A.?", "A.TX", false},
      {"", "A", false},
      {"", "", false},
      {"main", "MAIN", false},  // no case folding
      {"????????", ".", false},
      {"????????.??", "..", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchWildcard(c.name, c.pattern), c.matches) << c.pattern << " vs " << c.name;
}

TEST(MatchWildcard, TypedTextAndItsPatternAgree) {
  // What the user types for T/U goes through both; the drive makes no difference.
  EXPECT_TRUE(MatchWildcard("NOTES.TXT", NormalizeWildcard("b:*.txt")));
  EXPECT_FALSE(MatchWildcard("NOTES", NormalizeWildcard("*.txt")));
  EXPECT_TRUE(MatchWildcard("NOTES", NormalizeWildcard("*")));
}

}  // namespace
}  // namespace fw
