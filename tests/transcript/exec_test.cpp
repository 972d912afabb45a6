// Transcripts of E and I: the program search, every refusal, the parameters
// line, batch files through COMSPEC, the echoed command line, the return and
// the re-read. The children are small host scripts that write down how they
// were called in zz/ran.txt.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "harness/screens.h"
#include "harness/transcript.h"
#include "harness/transcript_rows.h"

namespace fw_test {
namespace {

// A program that records its name tag, its argument count and its arguments.
std::string Recorder(const std::string& tag) {
  // The record is written relative to the current directory, so the child must start at the root
  // of the tree and the fixture must hold zz/. "$*" joins the arguments with one blank: in.txt and
  // Out.TXT typed with two blanks between them are recorded as 2|in.txt Out.TXT. The tag stands in
  // single quotes and must not contain one.
  return "#!/bin/sh\nprintf '%s|%s|%s\\n' '" + tag + "' \"$#\" \"$*\" > zz/ran.txt\n";
}

// A batch file: run by the shell named in COMSPEC as a script, no "#!" line.
std::string Batch(const std::string& tag) {
  // The count leaves out the batch file's own name: FOO.BAT with A B records FOO|2|A B, and with
  // empty parameters FOO|0| and nothing more.
  return "printf '%s|%s|%s\\n' '" + tag + "' \"$#\" \"$*\" > zz/ran.txt\n";
}

// The command processor: a program named sh, so it runs batch files as scripts.
const std::string kShell = "#!/bin/sh\nexec /bin/sh \"$@\"\n";

// Gives the rest of an entry line for a file with the fixture's default date. The size is padded
// to six places, so 30 becomes (    30). Most callers pass the length of the script text, so
// editing a script does not break its line.
std::string FileRest(int size) {
  char text[64];
  std::snprintf(text, sizeof text, "Jun 15,1990 10:07a [ARC] (%6d)", size);
  return text;
}
const std::string kDirRest = "Jun 15,1990 10:07a [DIR] (     0)";

// Follows a child that was started, even one killed by a signal, and waits for a key. kNoMemory
// stands in its place when the child could not be started and waits for none, so those rows have
// no blank before X.
const std::string kPressAnyKey = AsWritten("\n\nPress any key to return to FILEWARD\n");
const std::string kNoMemory = AsWritten("\n\nSorry, you do not have enough memory.\n");
const std::string kOnly = Msg("Only '.BAT','.COM', and '.EXE' files may be executed.");
const std::string kNotFound = Msg("Program not found!");

// The echoed command line.
std::string Echo(const std::string& line) { return AsWritten("\n\n" + line + "\n"); }

// The parameters prompt with what was typed, echoed by the line reader.
std::string Params(const std::string& typed) {
  // The parameters are echoed in the case they were typed in, and Enter shows as "\r\n", unlike
  // the "\n\r" of the prompts.
  return "\n\rEnter program parameters: " + typed + "\r\n";
}

// The name is echoed in upper case, so it is given that way here: the keys "both" are expected as
// BOTH. Enter leaves no trace, and the next text follows directly.
std::string NameAsked(const std::string& typed) { return "\n\rEnter program name: " + typed; }

// The count is the one after the child has run. A child that creates a file in the root raises it,
// as MK.COM does from 2 to 3; a record in zz/ does not.
std::string ReRead(int count) {
  return kReadingDirectory + StatusHeader("C:\\", 1000000, 250000, count);
}

// ---- E ---------------------------------------------------------------------

const Fixture kBatchTree = {
    {.path = "foo.bat", .content = Batch("FOO")},
    {.path = "sys/"},
    {.path = "sys/sh", .content = kShell},
    {.path = "zz/"},
};
const std::string kBatchStart =
    StartOf("C:\\", 1000000, 250000, 3) + Line(1, "FOO.BAT", FileRest(int(Batch("FOO").size())));
const std::string kFooLine = Line(1, "FOO.BAT", FileRest(int(Batch("FOO").size())));

// The record goes into zz/ so that the root keeps its 2 entries and the start screen and the
// re-read can expect the same count.
const Fixture kRunTree = {
    {.path = "run.com", .content = Recorder("RUN")},
    {.path = "zz/"},
};
const std::string kRunLine = Line(1, "RUN.COM", FileRest(int(Recorder("RUN").size())));
const std::string kRunStart = StartOf("C:\\", 1000000, 250000, 2) + kRunLine;

const std::string kHello = "#!/bin/sh\nprintf 'hello %s\\n' \"$1\"\n";

// Sixty digits, longer than the 51 characters the parameters line accepts. Their order makes a cut
// at the wrong place visible.
const std::string k60 = "123456789012345678901234567890123456789012345678901234567890";

// E checks the entry first: a vanished file, COMMAND.COM or an unsuitable name is refused before
// the parameters are asked. A missing COMSPEC is noticed only after them. Then come the echoed
// command line, the child, the key to return and the re-read, which drops tags and puts the
// pointer on entry 1. A re-read also follows a child that failed to start, but not a plain
// refusal. For a batch file the echo puts C: before the full path of the command processor, hence
// "C:C:\\SYS\\SH".
TEST(ExecScreens, ExecuteTheEntryAtThePointer) {
  // In "EA B\r X" the E is the command, "A B" the parameters, Enter ends them, the blank answers
  // the return and X ends the run. An additional blank, as in the row with KILL.COM, is already a
  // command again and repeats the single entry.
  RunRows({
      {"a batch file with A B: the COMSPEC program gets /c FOO.BAT A B",
       kBatchTree,
       {.keys = "EA B\r X", .env = {"COMSPEC={root}/sys/sh"}},
       kBatchStart + "E" + Params("A B") + Echo("C:C:\\SYS\\SH /c FOO.BAT A B") + kPressAnyKey +
           ReRead(3) + kFooLine,
       1,
       {{.path = "zz/ran.txt", .content = "FOO|2|A B\n"}},
       Executable({"sys/sh"})},
      {"a batch file with empty parameters: /c FOO.BAT and one blank",
       kBatchTree,
       {.keys = "E\r X", .env = {"COMSPEC={root}/sys/sh"}},
       kBatchStart + "E" + Params("") + Echo("C:C:\\SYS\\SH /c FOO.BAT ") + kPressAnyKey +
           ReRead(3) + kFooLine,
       1,
       {{.path = "zz/ran.txt", .content = "FOO|0|\n"}},
       Executable({"sys/sh"})},
      {"a batch file and no COMSPEC: refused after the parameters were asked",
       kBatchTree,
       {.keys = "EA B\rX"},
       kBatchStart + "E" + Params("A B") + Msg("Bad comspec. Cannot execute BATCH file.") +
           kFooLine,
       1,
       {{.path = "zz/ran.txt", .exists = false}},
       Executable({"sys/sh"})},
      {"a COMSPEC naming a missing file: the memory message, and the re-read",
       kBatchTree,
       {.keys = "EA B\rX", .env = {"COMSPEC={root}/sys/nosh"}},
       kBatchStart + "E" + Params("A B") + Echo("C:C:\\SYS\\NOSH /c FOO.BAT A B") + kNoMemory +
           ReRead(3) + kFooLine,
       1,
       {{.path = "zz/ran.txt", .exists = false}},
       Executable({"sys/sh"})},
      {"the return takes one code: a cursor key's scan code (4Dh, M) is the next command",
       kRunTree,
       {.keys = "E\r\x1b[CX"},
       kRunStart + "E" + Params("") + Echo("C:RUN.COM ") + kPressAnyKey + ReRead(2) + kRunLine +
           "M MODE = MULTI-FILE" + Line(1, "RUN.COM", FileRest(int(Recorder("RUN").size())), 'M'),
       1,
       {{.path = "zz/ran.txt", .content = "RUN|0|\n"}},
       Executable({"run.com"})},
      {"a program with empty parameters gets an empty tail",
       kRunTree,
       {.keys = "E\r X"},
       kRunStart + "E" + Params("") + Echo("C:RUN.COM ") + kPressAnyKey + ReRead(2) + kRunLine,
       1,
       {{.path = "zz/ran.txt", .content = "RUN|0|\n"}},
       Executable({"run.com"})},
      {"parameters: blanks and case as typed, words for a host program",
       kRunTree,
       {.keys = "Ein.txt  Out.TXT\r X"},
       kRunStart + "E" + Params("in.txt  Out.TXT") + Echo("C:RUN.COM in.txt  Out.TXT") +
           kPressAnyKey + ReRead(2) + kRunLine,
       1,
       {{.path = "zz/ran.txt", .content = "RUN|2|in.txt Out.TXT\n"}},
       Executable({"run.com"})},
      {"parameters beyond the 51st character are not taken",
       kRunTree,
       {.keys = "E" + k60 + "\r X"},
       kRunStart + "E" + Params(k60.substr(0, 51)) + Echo("C:RUN.COM " + k60.substr(0, 51)) +
           kPressAnyKey + ReRead(2) + kRunLine,
       1,
       {{.path = "zz/ran.txt", .content = "RUN|1|" + k60.substr(0, 51) + "\n"}},
       Executable({"run.com"})},
      {"the re-read afterwards: tags gone, the child's new file counted, pointer on 1",
       {{.path = "mk.com", .content = "#!/bin/sh\necho new > znew.txt\n"}, {.path = "other.txt"}},
       {.keys = "+BE\r X"},
       StartOf("C:\\", 1000000, 250000, 2) + Line(1, "MK.COM", FileRest(30)) +
           "+ (Tag file=     30)" + Line(2, "OTHER.TXT", FileRest(0)) + "B" +
           Line(1, "MK.COM", FileRest(30), 'S', '*') + "E" + Params("") + Echo("C:MK.COM ") +
           kPressAnyKey + ReRead(3) + Line(1, "MK.COM", FileRest(30)),
       1,
       {{.path = "znew.txt", .content = "new\n"}},
       Executable({"mk.com"})},
      {"a host executable without .COM, .EXE or .BAT runs",
       {{.path = "tool", .content = Recorder("TOOL")}, {.path = "zz/"}},
       {.keys = "Ex\r X"},
       StartOf("C:\\", 1000000, 250000, 2) +
           Line(1, "TOOL", FileRest(int(Recorder("TOOL").size()))) + "E" + Params("x") +
           Echo("C:TOOL x") + kPressAnyKey + ReRead(2) +
           Line(1, "TOOL", FileRest(int(Recorder("TOOL").size()))),
       1,
       {{.path = "zz/ran.txt", .content = "TOOL|1|x\n"}},
       Executable({"tool"})},
      {"any other name without the three extensions is refused",
       {{.path = "readme.txt", .content = Recorder("README")}, {.path = "zz/"}},
       {.keys = "EX"},
       StartOf("C:\\", 1000000, 250000, 2) +
           Line(1, "README.TXT", FileRest(int(Recorder("README").size()))) + "E" + kOnly +
           Line(1, "README.TXT", FileRest(int(Recorder("README").size()))),
       1,
       {{.path = "zz/ran.txt", .exists = false}}},
      {"E on COMMAND.COM is refused",
       {{.path = "command.com", .content = Recorder("COMMAND")}, {.path = "zz/"}},
       {.keys = "EX"},
       StartOf("C:\\", 1000000, 250000, 2) +
           Line(1, "COMMAND.COM", FileRest(int(Recorder("COMMAND").size()))) + "E" +
           Msg("Cannot execute 'COMMAND.COM'. Please use SUSPEND COMMAND.") +
           Line(1, "COMMAND.COM", FileRest(int(Recorder("COMMAND").size()))),
       1,
       {{.path = "zz/ran.txt", .exists = false}},
       Executable({"command.com"})},
      {"E on an entry that is gone: the diskettes were changed, re-read",
       kRunTree,
       // The two entries' stats are the directory read; the third is E's look-up.
       {.keys = "EX", .faults = "stat:3:ENOENT"},
       kRunStart + "E" + Msg("You have changed diskettes.. Re-reading directory..") + ReRead(2) +
           kRunLine,
       1,
       {{.path = "zz/ran.txt", .exists = false}},
       Executable({"run.com"})},
      {"a DOS program and no runner: the child cannot be started",
       {{.path = "dosprog.com", .content = std::string("\xB8\x00\x4C\xCD\x21", 5)},
        {.path = "zz/"}},
       {.keys = "EA\rX"},
       StartOf("C:\\", 1000000, 250000, 2) + Line(1, "DOSPROG.COM", FileRest(5)) + "E" +
           Params("A") + Echo("C:DOSPROG.COM A") + kNoMemory + ReRead(2) +
           Line(1, "DOSPROG.COM", FileRest(5)),
       1,
       {}},
      {"the host refuses to start the child: the memory message",
       kRunTree,
       {.keys = "E\rX", .faults = "exec:1:ENOMEM"},
       kRunStart + "E" + Params("") + Echo("C:RUN.COM ") + kNoMemory + ReRead(2) + kRunLine,
       1,
       {{.path = "zz/ran.txt", .exists = false}},
       Executable({"run.com"})},
      {"a child killed by a signal: back in the program, which goes on",
       {{.path = "kill.com", .content = "#!/bin/sh\nkill -KILL $$\n"}},
       {.keys = "E\r  X"},
       StartOf("C:\\", 1000000, 250000, 1) + Line(1, "KILL.COM", FileRest(24)) + "E" + Params("") +
           Echo("C:KILL.COM ") + kPressAnyKey + ReRead(1) + Line(1, "KILL.COM", FileRest(24)) +
           " " + Line(1, "KILL.COM", FileRest(24)),
       1,
       {},
       Executable({"kill.com"})},
      {"the child's own output comes between the command line and the return",
       {{.path = "hello.com", .content = kHello}},
       {.keys = "Eworld\r X"},
       StartOf("C:\\", 1000000, 250000, 1) + Line(1, "HELLO.COM", FileRest(int(kHello.size()))) +
           "E" + Params("world") + Echo("C:HELLO.COM world") + "hello world\n" + kPressAnyKey +
           ReRead(1) + Line(1, "HELLO.COM", FileRest(int(kHello.size()))),
       1,
       {},
       Executable({"hello.com"})},
  });
}

// ---- I ---------------------------------------------------------------------

const Fixture kProgs = {
    {.path = "aaa.txt", .content = "a"},
    {.path = "bin1/"},
    {.path = "bin1/both.com", .content = Recorder("BIN1 BOTH.COM")},
    {.path = "bin1/both.exe", .content = Recorder("BIN1 BOTH.EXE")},
    {.path = "bin1/first.bat", .content = Batch("BIN1 FIRST.BAT")},
    {.path = "bin1/exact.com", .content = Recorder("BIN1 EXACT.COM")},
    {.path = "bin2/"},
    {.path = "bin2/first.com", .content = Recorder("BIN2 FIRST.COM")},
    {.path = "bin2/exact.exe", .content = Recorder("BIN2 EXACT.EXE")},
    {.path = "bin2/command.com", .content = Recorder("NESTED")},
    {.path = "bin2/tool", .content = Recorder("BIN2 TOOL")},
    {.path = "bin2/notes", .content = Recorder("NOTES")},  // no exec bit
    {.path = "command.com", .content = Recorder("ROOT COMMAND.COM")},
    {.path = "local.com", .content = Recorder("LOCAL")},
    {.path = "sys/"},
    {.path = "sys/sh", .content = kShell},
    {.path = "zz/"},
};
// Files that get the exec bit. bin2/notes is left out on purpose, since without the bit it must
// not be found as a program; bin1/first.bat needs none because the command processor reads it.
const std::vector<std::string> kProgsExec = {
    "bin1/both.com",    "bin1/both.exe", "bin1/exact.com", "bin2/first.com", "bin2/exact.exe",
    "bin2/command.com", "bin2/tool",     "command.com",    "local.com",      "sys/sh"};
const std::string kAaa = Line(1, "AAA.TXT", FileRest(1));
// The root holds 7 entries, with AAA.TXT at the pointer. That is no program, so whatever runs here
// was found by the name typed and not taken from the entry.
const std::string kProgsStart = StartOf("C:\\", 1000000, 250000, 7) + kAaa;

// Both directories on the invoke path; the host's own stay for the children.
RunSpec Invoke(const std::string& keys) {
  // The directories below {root} appear as C:\BIN1 and C:\BIN2, searched in this order. Rows that
  // need another invoke path, or an empty one, write out their own RunSpec.
  return {.keys = keys,
          .env = {"PATH={root}/bin1:{root}/bin2:/usr/bin:/bin", "COMSPEC={root}/sys/sh"}};
}

// The line must carry its drive prefix and the blank before the parameters, even when those are
// empty, as in "C:C:\\BIN1\\BOTH.COM ".
std::string RanAfter(const std::string& line) {
  return Echo(line) + kPressAnyKey + ReRead(7) + kAaa;
}

// The directories form the outer step of the search and the extensions the inner one: FIRST.BAT in
// BIN1 wins over FIRST.COM in BIN2, while BOTH.COM wins over BOTH.EXE beside it. A typed extension
// switches the trying off, so EXACT.EXE passes over BIN1\EXACT.COM. If nothing is found, the
// message appears and the name goes through the same checks as for E. COMMAND.COM is therefore
// refused when it was not found, yet runs when the search finds it in BIN2.
TEST(ExecScreens, InvokeAlongTheInvokePath) {
  RunRows({
      {"an empty name (Enter) ends the command",
       kProgs,
       Invoke("I\rX"),
       kProgsStart + "I" + NameAsked("") + kAaa,
       1,
       {},
       Executable(kProgsExec)},
      {"an empty name (ESC) ends the command",
       kProgs,
       Invoke("IBO\x1bX"),
       kProgsStart + "I" + NameAsked("BO") + kAaa,
       1,
       {},
       Executable(kProgsExec)},
      {".COM before .EXE in one directory",
       kProgs,
       Invoke("Iboth\r\r X"),
       kProgsStart + "I" + NameAsked("BOTH") + Params("") + RanAfter("C:C:\\BIN1\\BOTH.COM "),
       1,
       {{.path = "zz/ran.txt", .content = "BIN1 BOTH.COM|0|\n"}},
       Executable(kProgsExec)},
      {".BAT in the first directory before .COM in the second, through COMSPEC",
       kProgs,
       Invoke("IFIRST\rX Y\r X"),
       kProgsStart + "I" + NameAsked("FIRST") + Params("X Y") +
           RanAfter("C:C:\\SYS\\SH /c C:\\BIN1\\FIRST.BAT X Y"),
       1,
       {{.path = "zz/ran.txt", .content = "BIN1 FIRST.BAT|2|X Y\n"}},
       Executable(kProgsExec)},
      {"a name with an extension is looked for only as it is",
       kProgs,
       Invoke("IEXACT.EXE\r\r X"),
       kProgsStart + "I" + NameAsked("EXACT.EXE") + Params("") + RanAfter("C:C:\\BIN2\\EXACT.EXE "),
       1,
       {{.path = "zz/ran.txt", .content = "BIN2 EXACT.EXE|0|\n"}},
       Executable(kProgsExec)},
      {"only in the current directory, with its extension: not found, then run",
       kProgs,
       Invoke("ILOCAL.COM\r1\r X"),
       kProgsStart + "I" + NameAsked("LOCAL.COM") + kNotFound + Params("1") +
           RanAfter("C:LOCAL.COM 1"),
       1,
       {{.path = "zz/ran.txt", .content = "LOCAL|1|1\n"}},
       Executable(kProgsExec)},
      {"only in the current directory, without an extension: not found, then refused",
       kProgs,
       Invoke("ILOCAL\rX"),
       kProgsStart + "I" + NameAsked("LOCAL") + kNotFound + kOnly + kAaa,
       1,
       {{.path = "zz/ran.txt", .exists = false}},
       Executable(kProgsExec)},
      {"COMMAND found along the invoke path runs (a nested shell)",
       kProgs,
       Invoke("ICOMMAND\r\r X"),
       kProgsStart + "I" + NameAsked("COMMAND") + Params("") + RanAfter("C:C:\\BIN2\\COMMAND.COM "),
       1,
       {{.path = "zz/ran.txt", .content = "NESTED|0|\n"}},
       Executable(kProgsExec)},
      {"COMMAND.COM typed and not on the invoke path is refused",
       kProgs,
       {.keys = "ICOMMAND.COM\rX", .env = {"PATH={root}/bin1"}},
       kProgsStart + "I" + NameAsked("COMMAND.COM") + kNotFound +
           Msg("Cannot execute 'COMMAND.COM'. Please use SUSPEND COMMAND.") + kAaa,
       1,
       {{.path = "zz/ran.txt", .exists = false}},
       Executable(kProgsExec)},
      {"no such file anywhere",
       kProgs,
       Invoke("INOPE.EXE\rX"),
       kProgsStart + "I" + NameAsked("NOPE.EXE") + kNotFound + Msg("File does not exist.") + kAaa,
       1,
       {},
       Executable(kProgsExec)},
      {"a host executable without an extension is found after the three",
       kProgs,
       Invoke("ITOOL\r-v\r X"),
       kProgsStart + "I" + NameAsked("TOOL") + Params("-v") + RanAfter("C:C:\\BIN2\\TOOL -v"),
       1,
       {{.path = "zz/ran.txt", .content = "BIN2 TOOL|1|-v\n"}},
       Executable(kProgsExec)},
      {"a plain file without an extension is not a program",
       kProgs,
       Invoke("INOTES\rX"),
       kProgsStart + "I" + NameAsked("NOTES") + kNotFound + kOnly + kAaa,
       1,
       {},
       Executable(kProgsExec)},
      {"an empty invoke path stands for the root of the current drive",
       kProgs,
       {.keys = "ILOCAL\r\r X"},
       // the host PATH names nothing on a drive
       kProgsStart + "I" + NameAsked("LOCAL") + Params("") + RanAfter("C:\\LOCAL.COM "),
       1,
       {{.path = "zz/ran.txt", .content = "LOCAL|0|\n"}},
       Executable(kProgsExec)},
  });
}

// A batch file whose found name is 74 characters long: "/c ", the name, a blank
// and 48 characters of parameters make the longest tail there is, 126.
TEST(ExecScreens, TheLongestTailRunsALongerOneIsRefused) {
  // Seven names of 8 characters and 6 separators make 62; "C:\\" brings that to 65 and
  // "\\LONG.BAT" to the 74 on which the limit is computed.
  const std::string dir = "d1234567/d1234567/d1234567/d1234567/d1234567/d1234567/d1234567";
  const std::string dos_dir =
      "C:\\D1234567\\D1234567\\D1234567\\D1234567\\D1234567\\D1234567\\D1234567";
  Fixture tree = {{.path = "aaa.txt", .content = "a"},
                  {.path = "sys/"},
                  {.path = "sys/sh", .content = kShell},
                  {.path = "zz/"}};
  // Adds each parent directory, the outermost first, by cutting the path at every slash; the full
  // path has no slash at its end and is added after the loop.
  for (size_t at = dir.find('/'); at != std::string::npos; at = dir.find('/', at + 1))
    tree.push_back({.path = dir.substr(0, at) + "/"});
  tree.push_back({.path = dir + "/"});
  tree.push_back({.path = dir + "/long.bat", .content = Batch("LONG")});
  // The nested directories count as one entry of the root, so with AAA.TXT, SYS and ZZ there are
  // 4.
  const std::string start = StartOf("C:\\", 1000000, 250000, 4) + kAaa;
  const std::string p48 = k60.substr(0, 48), p49 = k60.substr(0, 49);
  const std::string name = dos_dir + "\\LONG.BAT";
  // Checks 3 + 74 + 1 + 48 before anything runs, so that a changed directory name cannot quietly
  // move the two rows away from the limit.
  ASSERT_EQ(("/c " + name + " " + p48).size(), 126u);
  const std::vector<std::string> env = {"PATH={root}/" + dir, "COMSPEC={root}/sys/sh"};
  // The rows differ by one character of parameters. Both 48 and 49 lie below the 51 the input line
  // takes, so the refusal comes from the length of the tail and not from the typing. The command
  // line is still echoed in full before the refusal, no key is needed to return, and the absent
  // record proves that the batch file never ran.
  RunRows({
      {"126 characters",
       tree,
       {.keys = "ILONG\r" + p48 + "\r X", .env = env},
       start + "I" + NameAsked("LONG") + Params(p48) +
           Echo("C:C:\\SYS\\SH /c " + name + " " + p48) + kPressAnyKey + ReRead(4) + kAaa,
       1,
       {{.path = "zz/ran.txt", .content = "LONG|1|" + p48 + "\n"}},
       Executable({"sys/sh"})},
      {"127 characters: refused whole with the memory message, never cut",
       tree,
       {.keys = "ILONG\r" + p49 + "\rX", .env = env},
       start + "I" + NameAsked("LONG") + Params(p49) +
           Echo("C:C:\\SYS\\SH /c " + name + " " + p49) + kNoMemory + ReRead(4) + kAaa,
       1,
       {{.path = "zz/ran.txt", .exists = false}},
       Executable({"sys/sh"})},
  });
}

}  // namespace
}  // namespace fw_test
