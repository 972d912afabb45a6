// The Q command's naming rule and what REVERSE means for a name; and which
// stored names the unsqueezer accepts.
#include "codec/squeezed_name.h"

#include <gtest/gtest.h>

#include "codec/stored_name.h"

namespace fw_test {
namespace {

// The rows spell out the rule. The second letter of the extension becomes Q (TXT gives TQT), a
// one-letter extension gains a Q (H gives HQ), and a missing or empty one becomes QQQ. With S, a
// name that already has Q in that place, such as A.QQ, is refused.
TEST(SqueezedName, Table) {
  struct Case {
    const char* entry;
    char key;
    // R is settled by the name: REPORT.TXT turns it into S and REPORT.TQT into U, while README and
    // X.H leave it at R. S and U stay as they were.
    char key_after;
    const char* output;
    bool refused;
  } cases[] = {
      {"READ.ME", 'S', 'S', "READ.MQ", false},
      {"REPORT.TXT", 'S', 'S', "REPORT.TQT", false},
      {"DATA.BIN", 'S', 'S', "DATA.BQN", false},
      {"X.HO", 'S', 'S', "X.HQ", false},
      {"X.H", 'S', 'S', "X.HQ", false},
      {"README", 'S', 'S', "README.QQQ", false},
      {"ODD.", 'S', 'S', "ODD.QQQ", false},
      {"REPORT.TQT", 'S', 'S', "REPORT.TQT", true},
      {"A.QQ", 'S', 'S', "A.QQ", true},
      {"REPORT.TXT", 'R', 'S', "REPORT.TQT", false},
      {"REPORT.TQT", 'R', 'U', "REPORT.TQT", false},
      {"README", 'R', 'R', "README.QQQ", false},
      {"X.H", 'R', 'R', "X.HQ", false},
      {"REPORT.TQT", 'U', 'U', "REPORT.TQT", false},
      {"ANY.TXT", 'U', 'U', "ANY.TQT", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " " + c.key);
    const fw::sq::SqueezePlan plan = fw::sq::PlanSqueeze(c.entry, c.key);
    EXPECT_EQ(plan.already_squeezed, c.refused);
    // For a refused name only the flag counts; the key and output columns of those rows are not
    // compared.
    if (c.refused) continue;
    EXPECT_EQ(plan.key, c.key_after);
    EXPECT_EQ(plan.output_name, c.output);
  }
}

TEST(StoredName, OnlyPlainNamesAreAllowed) {
  // Device names are plain names here: the Q command asks the platform about
  // them (dos::IsDeviceName).
  for (const char* ok :
       {"A", "REPORT.TXT", "X.H", "...A", "a b", "NAME~1.TXT", "CONS.TXT", "NULL", "CON"}) {
    EXPECT_TRUE(fw::sq::IsAllowedStoredName(ok)) << ok;
  }
  const std::string refused[] = {
      "",
      ".",
      "..",
      "..\\EVIL.TXT",
      "SUB\\A.TXT",
      "/etc/passwd",
      "C:A.TXT",
      "A\x01.TXT",
      std::string("A\x7F"),
      "BELL\a",
      std::string(64, 'N'),
  };
  for (const std::string& name : refused) {
    EXPECT_FALSE(fw::sq::IsAllowedStoredName(name)) << name;
  }
  // Together with the 64-character name above, this pins the limit from both sides.
  EXPECT_TRUE(fw::sq::IsAllowedStoredName(std::string(63, 'N')));
}

}  // namespace
}  // namespace fw_test
