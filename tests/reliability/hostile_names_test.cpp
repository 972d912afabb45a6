// Hostile host names and stored names: escape sequences, C1 controls (raw and
// UTF-8 encoded), invalid UTF-8 and 255-byte names, shown on every screen that
// shows a name (the entry line, the status header, the Q, Copying and Renaming
// lines, the listings of \ and V, the hunt's lines), also with the host names
// shown beside their aliases (FILEWARD_NAMES=long) and in the viewer on a file
// holding such bytes. Nothing a name or a file holds may reach the terminal as
// a control sequence: the output holds no
// control byte but CR, LF, BEL, BS and TAB, and is well-formed UTF-8 without a
// C1 code point.
//
// A screen that shows names joins with a row of kScreens.

#include <gtest/gtest.h>

#include <string>

#include "harness/screens.h"
#include "reliability/sweep_fixture.h"

namespace fw_test {
namespace {

// The first fault in `out` as a terminal would take it, or "".
std::string TerminalFault(const std::string& out) {
  for (size_t i = 0; i < out.size();) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c < 0x20 || c == 0x7f) {
      if (c != '\r' && c != '\n' && c != '\a' && c != '\b' && c != '\t')
        return "control byte " + std::to_string(c) + " at " + std::to_string(i);
      ++i;
      continue;
    }
    if (c < 0x80) {
      ++i;
      continue;
    }
    // A UTF-8 sequence, its code point outside the C1 block.
    const int len = c >= 0xf0 && c < 0xf5 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
    if (len == 0 || c >= 0xf5 || i + static_cast<size_t>(len) > out.size())
      return "byte " + std::to_string(c) + " outside UTF-8 at " + std::to_string(i);
    uint32_t cp = c & (0x7f >> len);
    for (int k = 1; k < len; ++k) {
      const unsigned char d = static_cast<unsigned char>(out[i + static_cast<size_t>(k)]);
      if ((d & 0xc0) != 0x80) return "broken UTF-8 at " + std::to_string(i);
      cp = (cp << 6) | (d & 0x3f);
    }
    if (cp >= 0x80 && cp <= 0x9f)
      return "C1 control " + std::to_string(cp) + " at " + std::to_string(i);
    i += static_cast<size_t>(len);
  }
  return "";
}

// Host names that a hostile archive or user could leave in a directory.
const std::vector<std::string> kHostileNames = {
    "\x1b[2J\x1b[31mred.txt",  // clear screen, colour
    "\x1b]0;title\x07.txt",    // set the window title
    "csi\x9b"
    "31m.txt",  // raw C1 CSI
    "utf8c1\xc2\x9b"
    "1m.txt",                        // C1 CSI encoded in UTF-8
    "bad\xff\xfe\xc0\xafutf8.txt",   // invalid UTF-8
    "bell\x07\x08\x7f.txt",          // BEL, BS, DEL
    std::string(251, 'n') + ".txt",  // 255 bytes
    "\x1b[6n",                       // a terminal query
};

// A squeezed file whose stored name is `stored` (same length as HELLO.TXT or
// not: the header is rebuilt around it).
std::string SqueezedWithName(const std::string& stored) {
  const std::string& sq = SqueezedHello();
  const size_t end = sq.find('\0', 4);
  return sq.substr(0, 4) + stored + sq.substr(end);
}

struct ScreenRow {
  const char* screen;
  std::string keys;         // typed in C:\W, or in `dir`
  std::string dir = "w";    // the host directory below the drive to start in
  std::string shows{};      // a text the screen must hold (it was reached)
  bool long_names = false;  // FILEWARD_NAMES=long: the host names shown too
};

const std::vector<ScreenRow> kScreens = {
    {"entry lines and the status header", std::string(30, ' ') + "?"},
    {"entry lines in MULTI-FILE mode, tagged", "MT*.*\r" + std::string(30, ' ')},
    {"Q S lines of every entry", "MT*.*\rQSC:\\OUT\rT"},
    {"Q U lines with hostile stored names", "MT*.TQT\rQUC:\\OUT\rT"},
    {"Q R lines", "MT*.*\rQRC:\\OUT\rT"},
    {"the status header of a directory with a hostile name", " ?", "w/\x1b[2Jdir\x9b"},
    {"the list of untagged names", "\\U", "w", "Press ESC anytime to abort list."},
    {"V on the current directory: its listing", "V", "w", "Directory of C:\\W\n"},
    {"V on .. from a directory with a hostile name", " V", "w/\x1b[2Jdir\x9b",
     "Directory of C:\\W\n"},
    {"V listing headed by a hostile directory name", "V", "w/\x1b[2Jdir\x9b",
     "Directory of C:\\W\\"},
    // Every file of the drive is found: one Y for each (the names of W, the
    // stored-name files, V\ESC.TXT).
    {"the hunt's Searching and Found lines", "H*.*\rC" + std::string(15, 'Y'), "w",
     Msg("File not found.")},
    {"the Copying lines", "MT*.*\rCC:\\OUT\rTN", "w", "\rCopying "},
    {"the Renaming lines", "MR*.*\r*.BAK\r", "w", "Renaming  -->  "},
    // The host names themselves beside their aliases.
    {"entry lines with the long names", std::string(30, ' '), "w", "", true},
    {"the Found lines with the long names", "H*.*\rC" + std::string(15, 'Y'), "w",
     Msg("File not found."), true},
    {"the Copying lines with the long names", "MT*.*\rCC:\\OUT\rTN", "w", "\rCopying ", true},
    {"the Renaming lines with the long names", "MR*.*\r*.BAK\r", "w", "Renaming  -->  ", true},
    {"the list of untagged names with the long names", "\\U", "w",
     "Press ESC anytime to abort list.", true},
    {"V listing with the long names", "V", "w", "Directory of C:\\W\n", true},
    {"the viewer on a file of escape sequences and C1 bytes", "  V \x1b-", "v",
     Msg("End of file.")},
    {"the WordStar viewer on the same", "  W \x1b-", "v", Msg("End of file.")},
};

// A text whose bytes a terminal would obey: clear screen, window title, cursor
// query, raw and UTF-8 encoded C1 CSI, invalid UTF-8, and WordStar bytes that
// turn into ESC and CSI once bit 7 is cleared.
const std::string kHostileText =
    "line 1 \x1b[2J\x1b[31mred\x1b[0m\n"
    "title \x1b]0;owned\x07\n"
    "query \x1b[6n\x1b[c\n"
    "c1 \x9b"
    "31m and \xc2\x9b"
    "1m\n"
    "bad \xff\xfe\xc0\xaf\n"
    "wordstar \x9b\xdb"
    "2J\x8d\n"
    "bell \x07 bs \x08 del \x7f\n";

TEST(HostileNames, NoNameReachesTheTerminalAsAControlSequence) {
  Fixture f = {{.path = "drive/w/"}, {.path = "drive/out/"}};
  int n = 0;
  for (const std::string& name : kHostileNames) {
    f.push_back({.path = "drive/w/" + name, .content = "hostile " + std::to_string(n)});
    // Also as a directory on the path, so the status header shows its alias.
    ++n;
  }
  f.push_back({.path = "drive/w/\x1b[2Jdir\x9b/"});
  f.push_back({.path = "drive/v/"});
  f.push_back({.path = "drive/v/esc.txt", .content = kHostileText});
  // Each Q U run stops at the first stored name the host cannot take, so the
  // names that are shown come first.
  const std::vector<std::string> stored = {std::string(200, 'S'),
                                           "\xc2\x9b"
                                           "A.TXT",
                                           "A\x9b"
                                           "1m.TXT",
                                           "\x1b[2J.TXT",
                                           "\xff\xfe.TXT",
                                           "\x07\x08.TXT"};
  for (size_t i = 0; i < stored.size(); ++i)
    f.push_back(
        {.path = "drive/w/s" + std::to_string(i) + ".tqt", .content = SqueezedWithName(stored[i])});
  for (const ScreenRow& row : kScreens) {
    SCOPED_TRACE(row.screen);
    for (const char* charset : {"auto", "cp437"}) {
      SCOPED_TRACE(charset);
      TempTree tree(f);
      const std::string drive = tree.root() + "/drive";
      std::vector<std::string> settings = {std::string("FILEWARD_CHARSET=") + charset};
      if (row.long_names) settings.push_back("FILEWARD_NAMES=long");
      const LiveResult r = RunLive(
          {.keys = row.keys, .cwd = drive + "/" + row.dir, .env = SweepEnv(drive, "", settings)});
      EXPECT_TRUE(r.reached_prompt && EndsAtCommandPrompt(r.out_at_prompt)) << Visible(r.out);
      EXPECT_NE(r.out.find(row.shows), std::string::npos) << Visible(r.out);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.exit_code, 1);
      const std::string fault = TerminalFault(r.out);
      EXPECT_EQ(fault, "") << Visible(r.out);
    }
  }
  // The check itself sees what it must.
  EXPECT_NE(TerminalFault("a\x1b[2J"), "");
  EXPECT_NE(TerminalFault("a\x9b"
                          "1m"),
            "");
  EXPECT_NE(TerminalFault("a\xc2\x9b"), "");
  EXPECT_NE(TerminalFault("a\xff"), "");
  EXPECT_EQ(TerminalFault("\xe2\x95\x90 ok\r\n\a\b"), "");
}

}  // namespace
}  // namespace fw_test
