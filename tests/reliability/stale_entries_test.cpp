// Files changing behind the program: another process deletes, renames and
// creates files in the current directory while the program waits for a key.
// A command on an entry that went stale acts on nothing (the file cannot be
// opened, and the Q command re-reads the directory), never on a neighbour that
// now holds the name or the alias.
//
// A command joins with rows of kStaleCommands; a change of the directory with a
// row of kChanges. The files are batch files that leave RAN.TXT behind when
// they run, so that E on a neighbour would show.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "harness/screens.h"
#include "harness/tree_manifest.h"
#include "reliability/sweep_fixture.h"

namespace fw_test {
namespace {

namespace fs = std::filesystem;

// A batch file that, run, writes down its name.
std::string Batch(const std::string& name) { return "echo " + name + " > ran.txt\n"; }

// C:\W: ., .., ABC.BAT (3), LONGNA~1.BAT (4, host "long name a.bat"), PLAIN.TXT (5).
Fixture Directory() {
  return {{.path = "drive/"},
          {.path = "drive/w/"},
          {.path = "drive/w/abc.bat", .content = Batch("abc")},
          {.path = "drive/w/long name a.bat", .content = Batch("long a")},
          {.path = "drive/w/plain.txt", .content = "plain"},
          {.path = "drive/out/"}};
}

void Write(const std::string& path, const std::string& content) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  std::fputs(content.c_str(), f);
  std::fclose(f);
}

struct Change {
  const char* what;
  std::string to_entry;                  // keys that put the pointer on the entry
  const char* entry;                     // its DOS name
  void (*change)(const std::string& w);  // done while the program waits
};

const Change kChanges[] = {
    {"the entry's file deleted", "  ", "ABC.BAT",
     [](const std::string& w) { fs::remove(w + "/abc.bat"); }},
    {"the entry's file renamed", "  ", "ABC.BAT",
     [](const std::string& w) { fs::rename(w + "/abc.bat", w + "/abd.bat"); }},
    {"the entry's file deleted and another created under its name in another case", "  ", "ABC.BAT",
     [](const std::string& w) {
       fs::remove(w + "/abc.bat");
       Write(w + "/ABC.BAT", Batch("ABC"));
     }},
    {"the aliased file deleted and another created that would take its alias", "   ",
     "LONGNA~1.BAT",
     [](const std::string& w) {
       fs::remove(w + "/long name a.bat");
       Write(w + "/long name b.bat", Batch("long b"));
     }},
    {"the aliased file renamed to a name that would take its alias", "   ", "LONGNA~1.BAT",
     [](const std::string& w) { fs::rename(w + "/long name a.bat", w + "/long name c.bat"); }},
};

struct StaleCommand {
  const char* command;
  std::string keys;  // the command on the entry at the pointer
  // The command finds the file gone and re-reads the directory (else it ends
  // as on a file the host refused, without a re-read).
  bool rereads = true;
};

// Commands that change a file must leave every file as it was; P prints to
// PRN.TXT beside the drive, which must stay empty; E would run a neighbour
// with the host's shell.
const std::vector<StaleCommand> kStaleCommands = {
    {"Q S", "QSC:\\OUT\r"},
    {"Q R", "QRC:\\OUT\r"},
    {"C", "CC:\\OUT\\\r"},
    {"D", "DY", false},
    {"R", "RNEW.BAT\r", false},
    {"Y", "YR\r", false},
    {"V", "V"},
    {"P", "PN"},
    {"E", "E\r "},
};

TEST(StaleEntries, ACommandOnAStaleEntryActsOnNothing) {
  for (const StaleCommand& command : kStaleCommands) {
    for (const Change& c : kChanges) {
      SCOPED_TRACE(std::string(command.command) + ": " + c.what);
      TempTree tree(Directory());
      const std::string drive = tree.root() + "/drive";
      Manifest changed;
      const std::string printer = tree.root() + "/prn.txt";
      const LiveResult r =
          RunLive({.keys = c.to_entry,
                   .cwd = drive + "/w",
                   .env = SweepEnv(drive, "", {"FILEWARD_PRINTER=" + printer, "COMSPEC=/nosh"}),
                   .later_keys = {command.keys},
                   .between = [&](size_t) {
                     c.change(drive + "/w");
                     changed = TreeManifest(tree.root());
                   }});
      // The change came while the entry line of the entry waited for a key.
      ASSERT_EQ(r.out_at_step.size(), 1u) << Visible(r.out);
      EXPECT_TRUE(EndsAtCommandPrompt(r.out_at_step[0]));
      EXPECT_NE(r.out_at_step[0].rfind(std::string("C:") + c.entry), std::string::npos);
      EXPECT_TRUE(r.reached_prompt && EndsAtCommandPrompt(r.out_at_prompt)) << Visible(r.out);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.exit_code, 1);
      const bool reread = r.out.find(Msg("You have changed diskettes.. Re-reading directory..")) !=
                          std::string::npos;
      EXPECT_EQ(reread, command.rereads) << Visible(r.out);
      Manifest after = TreeManifest(tree.root());
      after.erase("prn.txt");
      changed.erase("prn.txt");
      EXPECT_EQ(ManifestDiff(changed, after), "") << "nothing was written";
      std::FILE* printed = std::fopen(printer.c_str(), "rb");
      if (printed != nullptr) {
        EXPECT_EQ(std::fgetc(printed), EOF) << "nothing was printed";
        std::fclose(printed);
      }
    }
  }
}

}  // namespace
}  // namespace fw_test
