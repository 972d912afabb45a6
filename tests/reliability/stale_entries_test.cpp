// Files changing behind the program: another process deletes, renames and
// creates files in the current directory while the program waits for a key.
// A command on an entry that went stale acts on nothing (the file cannot be
// opened, and the Q command re-reads the directory), never on a neighbour that
// now holds the name or the alias.
//
// A command joins with rows of kStaleCommands; a change of the directory with a
// row of kChanges.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "harness/screens.h"
#include "harness/tree_manifest.h"
#include "reliability/sweep_fixture.h"

namespace fw_test {
namespace {

namespace fs = std::filesystem;

// C:\W: ., .., ABC.TXT (3), LONGNA~1.TEX (4, host "long name a.text"), PLAIN.TXT (5).
Fixture Directory() {
  return {{.path = "drive/"},
          {.path = "drive/w/"},
          {.path = "drive/w/abc.txt", .content = "abc"},
          {.path = "drive/w/long name a.text", .content = "long a"},
          {.path = "drive/w/plain.txt", .content = "plain"},
          {.path = "drive/out/"}};
}

struct Change {
  const char* what;
  std::string to_entry;                  // keys that put the pointer on the entry
  const char* entry;                     // its DOS name
  void (*change)(const std::string& w);  // done while the program waits
};

const Change kChanges[] = {
    {"the entry's file deleted", "  ", "ABC.TXT",
     [](const std::string& w) { fs::remove(w + "/abc.txt"); }},
    {"the entry's file renamed", "  ", "ABC.TXT",
     [](const std::string& w) { fs::rename(w + "/abc.txt", w + "/abd.txt"); }},
    {"the aliased file deleted and another created that would take its alias", "   ",
     "LONGNA~1.TEX",
     [](const std::string& w) {
       fs::remove(w + "/long name a.text");
       std::FILE* f = std::fopen((w + "/long name b.text").c_str(), "w");
       std::fputs("long b", f);
       std::fclose(f);
     }},
    {"the aliased file renamed to a name that would take its alias", "   ", "LONGNA~1.TEX",
     [](const std::string& w) { fs::rename(w + "/long name a.text", w + "/long name c.text"); }},
};

struct StaleCommand {
  const char* command;
  std::string keys;  // the command on the entry at the pointer
};

const std::vector<StaleCommand> kStaleCommands = {
    {"Q S", "QSC:\\OUT\r"},
    {"Q R", "QRC:\\OUT\r"},
};

TEST(StaleEntries, ACommandOnAStaleEntryActsOnNothing) {
  for (const StaleCommand& command : kStaleCommands) {
    for (const Change& c : kChanges) {
      SCOPED_TRACE(std::string(command.command) + ": " + c.what);
      TempTree tree(Directory());
      const std::string drive = tree.root() + "/drive";
      Manifest changed;
      const LiveResult r = RunLive({.keys = c.to_entry,
                                    .cwd = drive + "/w",
                                    .env = SweepEnv(drive),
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
      EXPECT_NE(r.out.find(Msg("You have changed diskettes.. Re-reading directory..")),
                std::string::npos)
          << Visible(r.out);
      EXPECT_EQ(ManifestDiff(changed, TreeManifest(tree.root())), "") << "nothing was written";
    }
  }
}

}  // namespace
}  // namespace fw_test
