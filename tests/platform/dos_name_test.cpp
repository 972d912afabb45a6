/*
 * Checks the rules that turn host names and typed text into 8.3 names, with no file system
 * involved. Aliases are built from a host name and a number, typed components are normalized or
 * refused, and patterns are compared with names in a padded form of eleven characters. Each test
 * is a table, so a new rule usually needs just another row.
 */
#include "platform/dos_name.h"

#include <gtest/gtest.h>

namespace {

using dos::Name11;

// Goes through the whole alias path: split and clean the host name, build the padded form with
// number n, then turn it back into text with a dot.
std::string Alias(const char* host, unsigned n) {
  std::string base, ext;
  dos::AliasParts(host, base, ext);
  return dos::From11(dos::MakeAlias(base, ext, n));
}

TEST(DosName, AliasesDropBlanksLeadingAndInnerDotsAndReplaceOtherCharacters) {
  // The number takes its room from the base, which stays within eight characters: "~10" leaves
  // five of FILE000001, and "~123456" leaves one. A name with nothing left, such as "...", gets
  // "_" as its base.
  struct Case {
    const char* host;
    unsigned n;
    const char* alias;
  } cases[] = {
      {"my long report.text", 1, "MYLONG~1.TEX"},
      {".bashrc", 1, "BASHRC~1"},
      {"a b", 1, "AB~1"},
      {"archive.tar.gz", 1, "ARCHIV~1.GZ"},
      {"caf\xc3\xa9.txt", 1, "CAF__~1.TXT"},  // each byte of a non-ASCII character
      {"x+y=z", 2, "X_Y_Z~2"},
      {"con.txt", 1, "CON~1.TXT"},
      {"file000001.txt", 10, "FILE0~10.TXT"},
      {"file000001.txt", 123456, "F~123456.TXT"},
      {"...", 1, "_~1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Alias(c.host, c.n), c.alias) << c.host << " " << c.n;
}

TEST(DosName, LegalNamesAndDevices) {
  // The two answers are independent. The part before the first dot decides on a device, so "AUX."
  // is a device although it is not a legal name.
  struct Case {
    const char* upper;
    bool legal;
    bool device;
  } cases[] = {
      {"README.TXT", true, false}, {"A", true, false},       {"ABCDEFGH.XYZ", true, false},
      {"ABCDEFGHI", false, false}, {"A.TEXT", false, false}, {".BASHRC", false, false},
      {"A B", false, false},       {"A.B.C", false, false},  {"{}~!.#$%", true, false},
      {"CON", true, true},         {"CON.TXT", true, true},  {"COM4", true, true},
      {"COM5", true, false},       {"LPT3.X", true, true},   {"NULL", true, false},
      {"LPT4", true, false},       {"CLOCK$", true, false},  {"LPT4.TXT", true, false},
      {"AUX.", false, true},       {"NU", true, false},      {"PRN.A.B", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::IsLegal83(c.upper), c.legal) << c.upper;
    EXPECT_EQ(dos::IsDeviceName(c.upper), c.device) << c.upper;
  }
  // Whatever the case: a stored name of a squeezed file comes as it was typed.
  for (const char* name : {"con", "Prn.Txt", "lpt1.doc", "aUx", "nul."})
    EXPECT_TRUE(dos::IsDeviceName(name)) << name;
  for (const char* name : {"lpt4.txt", "clock$", "cons.txt", ""})
    EXPECT_FALSE(dos::IsDeviceName(name)) << name;
}

TEST(DosName, TypedComponentsAreUpperCasedCutOrRefused) {
  // Parts that are too long are cut to eight and three characters, but a forbidden character, a
  // second dot or an empty base refuses the whole text. Cutting has a limit too: 300 letters are
  // refused.
  struct Case {
    std::string text;
    const char* out;  // nullptr: refused
  } cases[] = {
      {"report.tqt", "REPORT.TQT"},
      {"ABCDEFGHIJKL.TEXT", "ABCDEFGH.TEX"},
      {"a+b", nullptr},
      {"a b", nullptr},
      {"a.b.c", nullptr},
      {".txt", nullptr},
      {"", nullptr},
      {"wh*t", nullptr},
      {"caf\xc3\xa9", nullptr},
      {std::string(300, 'A'), nullptr},
  };
  for (const Case& c : cases) {
    std::string out;
    bool ok = dos::NormalizeDosComponent(c.text, out);
    EXPECT_EQ(ok, c.out != nullptr) << c.text;
    // The expected text may be null, so it is compared only when there is one.
    if (ok && c.out) {
      EXPECT_EQ(out, c.out);
    }
  }
}

TEST(DosName, PatternsMatchTheBlankPaddedForm) {
  // Blanks count as characters. "A?" matches "A" because the question mark accepts the padding,
  // but not "AB.C", whose extension meets blanks in the pattern. For the same reason "*" alone
  // misses README.TXT while "*.*" matches MAKEFILE.
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README.TXT", true},
      {"*.*", "MAKEFILE", true},
      {"*", "MAKEFILE", true},
      {"*", "README.TXT", false},
      {"????????.TXT", "A.TXT", true},
      {"????????.TX?", "A.TX", true},
      {"A?", "A", true},
      {"A?", "AB", true},
      {"A?", "ABC", false},
      {"A?", "AB.C", false},
      {"*.C", "X.C", true},
      {"*.C", "X.CC", false},
      {"readme.*", "README.TXT", true},
      {"R*E.TXT", "README.TXT", true},
      {"ABCDEFGHIJ", "ABCDEFGH", true},
  };
  for (const Case& c : cases) {
    Name11 p;
    ASSERT_TRUE(dos::PatternTo11(c.pattern, p)) << c.pattern;
    EXPECT_EQ(dos::Match11(p, dos::To11(c.name)), c.match) << c.pattern << " vs " << c.name;
  }
  Name11 p;
  EXPECT_FALSE(dos::PatternTo11("A|B", p));
}

}  // namespace
