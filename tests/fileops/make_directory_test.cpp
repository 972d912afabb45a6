// Transcripts of the "." command, with the host directories afterwards.
#include <gtest/gtest.h>

#include <string>

#include "harness/file_checks.h"
#include "harness/screens.h"
#include "harness/small_disk.h"
#include "harness/transcript_rows.h"

namespace fw_test {
namespace {

// Everything after the name on a directory's entry line: date, time, the [DIR] mark and a size of
// 0. The rows compare whole transcripts, so the padding inside the parentheses matters.
const std::string kDirRest = "Jun 15,1990 10:07a [DIR] (     0)";
// The listing has four entries, which is the 4 passed to StartOf below: ., .., FILE.TXT and SUB. A
// new entry under w/ changes that count.
const Fixture kWork = {{.path = "w/"}, {.path = "w/sub/"}, {.path = "w/file.txt", .content = "f"}};
const std::string kStart = StartOf("C:\\W", 1000000, 250000, 4) + Line(1, ".", kDirRest);
// The Enter key leaves nothing in the transcript, so the text ends with the typed name and the
// messages below bring their own leading line break.
std::string Ask(const std::string& typed) {
  return ".\n\r\n\rEnter name of directory to make: " + typed;
}
const std::string kCreated = "\n\rDirectory created.\n\r\n\r";
const std::string kInvalid = "\n\r" + Msg("Directory path is invalid. Directory not created.");
const std::string kExists = "\n\r" + Msg("Directory already exists.");

FileCheck Dir(const std::string& path) { return {.path = path, .kind = FileCheck::kDirectory}; }
FileCheck Absent(const std::string& path) { return {.path = path, .kind = FileCheck::kAbsent}; }

// Every row sends "." first, then the name, Enter and a final X, for which no transcript holds any
// text. A path through a missing directory or through a file gives the "invalid" message, while a
// name already taken gives "already exists", even when a file holds it.
TEST(MakeDirectoryCommand, Messages) {
  // Making a directory does not refresh the listing: the pointer stays on entry 1 with its old
  // date. The clock row therefore logs the directory again with L, which raises the count from 4
  // to 5 and shows the new date on "." as well, since its content changed. NEWDIR sorts between
  // FILE.TXT and SUB, so three spaces lead from entry 1 to entry 4, and 14:05:06 appears as 2:05p.
  RunRows({
      {"a new name in the current directory",
       kWork,
       {.keys = ".NEWDIR\rX", .cwd = "w"},
       kStart + Ask("NEWDIR") + kCreated + Line(1, ".", kDirRest),
       1,
       {Dir("w/newdir")}},
      {"a path from the root of the drive",
       kWork,
       {.keys = ".C:\\W\\SUB\\DEEP\rX", .cwd = "w"},
       kStart + Ask("C:\\W\\SUB\\DEEP") + kCreated + Line(1, ".", kDirRest),
       1,
       {Dir("w/sub/deep")}},
      {"under the fixed clock of test builds the new directory shows the clock's date",
       kWork,
       {.keys = ".NEWDIR\rL.\r   X", .cwd = "w", .env = {"FILEWARD_CLOCK=2001-02-03 14:05:06"}},
       kStart + Ask("NEWDIR") + kCreated + Line(1, ".", kDirRest) +
           "L\n\r\n\rLog to what drive\\dir: ." + kReadingDirectory +
           StatusHeader("C:\\W", 1000000, 250000, 5) +
           Line(1, ".", "Feb  3,2001  2:05p [DIR] (     0)") + " " + Line(2, "..", kDirRest) + " " +
           Line(3, "FILE.TXT", "Jun 15,1990 10:07a [ARC] (     1)") + " " +
           Line(4, "NEWDIR", "Feb  3,2001  2:05p [DIR] (     0)"),
       1,
       {{.path = "w/newdir", .kind = FileCheck::kDirectory, .mtime = "2001-02-03 14:05:06"}}},
      {"a name that exists as a directory",
       kWork,
       {.keys = ".SUB\rX", .cwd = "w"},
       kStart + Ask("SUB") + kExists + Line(1, ".", kDirRest),
       1,
       {Dir("w/sub")}},
      {"a name that exists as a file",
       kWork,
       {.keys = ".FILE.TXT\rX", .cwd = "w"},
       kStart + Ask("FILE.TXT") + kExists + Line(1, ".", kDirRest),
       1,
       {{.path = "w/file.txt", .content = "f"}}},
      {"a path through a missing directory",
       kWork,
       {.keys = ".NODIR\\NEW\rX", .cwd = "w"},
       kStart + Ask("NODIR\\NEW") + kInvalid + Line(1, ".", kDirRest),
       1,
       {Absent("w/nodir")}},
      {"a path through a file",
       kWork,
       {.keys = ".FILE.TXT\\NEW\rX", .cwd = "w"},
       kStart + Ask("FILE.TXT\\NEW") + kInvalid + Line(1, ".", kDirRest),
       1,
       {{.path = "w/file.txt", .content = "f"}}},
      {"the new host name follows the name-case setting",
       kWork,
       {.keys = ".NEWDIR\rX", .cwd = "w", .env = {"FILEWARD_CASE=upper"}},
       kStart + Ask("NEWDIR") + kCreated + Line(1, ".", kDirRest),
       1,
       {Dir("w/NEWDIR"), Absent("w/newdir")}},
      {"an empty name ends the command",
       kWork,
       {.keys = ".\rX", .cwd = "w"},
       kStart + Ask("") + Line(1, ".", kDirRest),
       1,
       {}},
      {"on a write-protected drive nothing is made",
       kWork,
       {.keys = ".NEWDIR\rX", .cwd = "w", .drives = "C={root}:ro:size=1000000:free=250000"},
       kStart + Ask("NEWDIR") + "\n\r" +
           Msg("Disk is write protected -- Remove protective tab and try again.") +
           Line(1, ".", kDirRest),
       1,
       {Absent("w/newdir")}},
  });
}

TEST(MakeDirectoryCommand, OnADiskWithNoInodesLeftNothingIsMade) {
  TempTree tree(kWork);
  // The mount point w/small is one more entry in w/, so the start screen below counts 5 instead of
  // 4.
  const auto result = RunOnSmallDisk(tree, "w/small", "nr_inodes=4", UseUpInodes,
                                     {.keys = ".SMALL\\NEW\rX", .cwd = "w"});
  // The lines below dereference result, so the test must not go on without the mount.
  if (!result) FW_NEEDS_MOUNTS("cannot mount a tmpfs here");
  // A full disk has no message of its own here: the failed creation is reported with the same text
  // as a name that is taken.
  EXPECT_TRUE(SameOutput(StartOf("C:\\W", 1000000, 250000, 5) + Line(1, ".", kDirRest) +
                             Ask("SMALL\\NEW") + kExists + Line(1, ".", kDirRest),
                         result->run.out));
  EXPECT_EQ(result->entries.count("new"), 0u);
  // Guards the check above, which would also pass on a listing that was never filled. The entries
  // that used up the inodes must still be there.
  EXPECT_FALSE(result->entries.empty());
}

}  // namespace
}  // namespace fw_test
