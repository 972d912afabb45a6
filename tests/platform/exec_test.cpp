// EXEC of real host programs and scripts on a temporary drive C:.

#include "platform/exec.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "harness/scratch_dir.h"
#include "platform/console.h"
#include "platform/directories.h"
#include "platform/drives.h"

namespace {

namespace fs = std::filesystem;
using fw_test::ScratchDir;

// Each test gets a fresh temporary directory as drive C:, its only mapped drive, and starts in the
// root. Files are written under host names, and Exec is then called with the DOS names.
class Exec : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::DriveSpec c;
    c.letter = 'C';
    c.root = root_;
    std::string error;
    ASSERT_TRUE(dos::InitDrives({c}, root_, error)) << error;
    // A runner set in the environment of whoever runs the tests would make the DOS program in
    // WhatCannotBeStarted startable.
    unsetenv("FILEWARD_DOSRUN");
  }

  std::string Path(const std::string& name) const { return root_ + "/" + name; }

  void Write(const std::string& name, const std::string& text, bool executable) {
    std::ofstream(Path(name), std::ios::binary) << text;
    // A file made by ofstream has no exec bit, so the mode is set explicitly. Tests rely on both
    // cases.
    chmod(Path(name).c_str(), executable ? 0755 : 0644);
  }

  std::string Read(const std::string& name) const {
    std::ifstream f(Path(name), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  // A script that writes its directory and then its arguments, one a line.
  void WriteRecorder(const std::string& name, const std::string& out, int exit_code) {
    // `out` is relative, so the record lands in the directory the child was started in. The first
    // redirection truncates and the later ones append, so a run without arguments leaves just the
    // directory line.
    Write(name,
          "#!/bin/sh\npwd > " + out + "\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> " + out +
              "; done\nexit " + std::to_string(exit_code) + "\n",
          true);
  }

  ScratchDir scratch_{"fwexec"};
  // Initialized from scratch_, so it must stay declared after it.
  const std::string root_ = scratch_.path();
};

TEST_F(Exec, HostScriptGetsTheTailAsWords) {
  WriteRecorder("echoargs", "argv.txt", 3);
  // Runs of blanks and tabs separate words, so this tail makes five arguments, the last being
  // `$HOME;x`.
  int rc = dos::Exec("C:\\ECHOARGS", "one  two\tthree * $HOME;x");
  EXPECT_EQ(rc, 3);  // exit code in the low byte, normal end
  // No shell in between: no globbing, no variables, no command separators.
  EXPECT_EQ(Read("argv.txt"), root_ + "\none\ntwo\nthree\n*\n$HOME;x\n");
}

TEST_F(Exec, EmptyTailGivesNoArguments) {
  WriteRecorder("echoargs", "argv.txt", 0);
  EXPECT_EQ(dos::Exec("C:\\ECHOARGS", ""), 0);
  EXPECT_EQ(Read("argv.txt"), root_ + "\n");
}

TEST_F(Exec, ChildRunsInTheCurrentDirectoryOfTheCurrentDrive) {
  fs::create_directory(Path("sub"));
  WriteRecorder("echoargs", "argv.txt", 0);
  ASSERT_EQ(dos::ChangeDirectory("C:\\SUB"), 0);
  EXPECT_EQ(dos::Exec("C:\\ECHOARGS", "a"), 0);
  EXPECT_EQ(Read("sub/argv.txt"), root_ + "/sub\na\n");
}

TEST_F(Exec, EndedBySignalSetsTheHighByte) {
  // `$$` is the script's own process, so the started program itself dies by the signal instead of
  // returning an exit code.
  Write("killself", "#!/bin/sh\nkill -TERM $$\nsleep 5\n", true);
  EXPECT_EQ(dos::Exec("C:\\KILLSELF", ""), 0x100 | SIGTERM);
}

TEST_F(Exec, BatchFileThroughAShellComspec) {
  fs::create_directory(Path("bin"));
  // The link gives the host's shell a name on C:, since /bin itself lies on no drive here.
  fs::create_symlink("/bin/sh", Path("bin/sh"));
  // The batch file needs neither exec bit nor `#!` line, because the shell reads it as a script.
  // X.BAT is found as x.bat, and only A and B arrive as arguments.
  Write("x.bat", "pwd > batargs.txt\nprintf '%s\\n' \"$@\" >> batargs.txt\nexit 4\n", false);
  EXPECT_EQ(dos::Exec("C:\\BIN\\SH", "/c X.BAT A B"), 4);
  EXPECT_EQ(Read("batargs.txt"), root_ + "\nA\nB\n");
}

TEST_F(Exec, BatchFileNamedByFullPath) {
  fs::create_directory(Path("bin"));
  fs::create_directory(Path("scripts"));
  fs::create_symlink("/bin/sh", Path("bin/sh"));
  Write("scripts/foo.bat", "printf '%s\\n' \"$0\" \"$@\" > batargs.txt\n", false);
  // The blank after the name must not become an empty argument, which would print an extra empty
  // line after `$0`.
  EXPECT_EQ(dos::Exec("C:\\BIN\\SH", "/c C:\\SCRIPTS\\FOO.BAT "), 0);
  EXPECT_EQ(Read("batargs.txt"), root_ + "/scripts/foo.bat\n");
}

TEST_F(Exec, WhatCannotBeStarted) {
  fs::create_directory(Path("bin"));
  fs::create_symlink("/bin/sh", Path("bin/sh"));
  Write("plain.txt", "just text\n", false);
  Write("notexec", "#!/bin/sh\nexit 0\n", false);
  // The literal is split after \x7f because the E of ELF is a hex digit and would be read as part
  // of the escape.
  Write("badelf",
        std::string("\x7f"
                    "ELF\x02\x01\x01garbage",
                    15),
        true);
  Write("noint", "#!/nonexistent/interpreter\n", true);
  Write("dosprog.exe", "MZ\x90\x00 a DOS program", true);
  fs::create_directory(Path("adir"));
  const struct {
    const char* program;
    const char* tail;
    const char* why;
  } cases[] = {
      {"C:\\NOPE", "", "no such file"},
      {"C:\\NODIR\\PROG", "", "no such directory"},
      {"Q:\\PROG", "", "no such drive"},
      {"C:\\ADIR", "", "a directory"},
      {"C:\\PLAIN.TXT", "", "not executable"},
      {"C:\\NOTEXEC", "", "a script without the exec bit"},
      {"C:\\BADELF", "", "a broken host binary: execv fails in the child"},
      {"C:\\NOINT", "", "a script whose interpreter is missing"},
      {"C:\\DOSPROG.EXE", "", "a DOS program and no runner"},
      {"C:\\BIN\\SH", "/c NOPE.BAT A", "a batch file that does not exist"},
  };
  // Some cases fail only once a child tries to execute the file. That too must come back as -1,
  // not as an exit code of the child.
  for (const auto& c : cases) {
    EXPECT_EQ(dos::Exec(c.program, c.tail), -1) << c.why;
  }
}

TEST_F(Exec, DosProgramThroughTheRunner) {
  Write("dosprog.exe", "MZ\x90\x00 a DOS program", false);
  WriteRecorder("runner", "runargs.txt", 7);
  // The variable holds a command with options, split at blanks, and the double blank adds no empty
  // word. The program's host path follows the options, then the words of the tail.
  setenv("FILEWARD_DOSRUN", (Path("runner") + " --fast  -q").c_str(), 1);
  EXPECT_EQ(dos::Exec("C:\\DOSPROG.EXE", "IN.TXT OUT.TXT"), 7);
  unsetenv("FILEWARD_DOSRUN");
  EXPECT_EQ(Read("runargs.txt"),
            root_ + "\n--fast\n-q\n" + root_ + "/dosprog.exe\nIN.TXT\nOUT.TXT\n");
}

TEST_F(Exec, OutputIsFlushedBeforeTheChild) {
  Write("hello", "#!/bin/sh\nprintf 'child;'\n", true);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  // Forking lets standard output be pointed at the pipe without touching the test runner's own.
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    dos::DirectConsoleWrite("before;");
    int rc = dos::Exec("C:\\HELLO", "");
    dos::DirectConsoleWrite(rc == 0 ? "after" : "failed");
    // _exit flushes no buffers, so the last text has to be pushed out here.
    dos::ConsoleFlush();
    _exit(0);
  }
  // While the parent holds a write end open, read never reports end of file and the loop below
  // would hang.
  close(out[1]);
  std::string screen;
  char buf[256];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) screen.append(buf, n);
  close(out[0]);
  int status;
  waitpid(pid, &status, 0);
  // Text still buffered when the child starts would show up after "child;".
  EXPECT_EQ(screen, "before;child;after");
}

}  // namespace
