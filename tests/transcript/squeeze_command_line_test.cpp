// The squeeze command line as a script and as a person see it: on a pipe one
// message a line, each ending in a line feed; on a terminal the Q command's
// screen, each file's text on a line of its own; an output directory that is
// not there refused before anything is touched.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "harness/transcript.h"
#include "harness/transcript_rows.h"
#include "squeeze/routine_rows.h"

namespace fw_test {
namespace {

namespace fs = std::filesystem;

const std::string kBig = std::string(30000, 'x') + std::string(30000, 'y');

// Two squeezed files whose texts once ran together on one line, a plain file
// and a file that will not read to its end.
Fixture Files() {
  return {{.path = "stdio.hq", .content = Squeezed("#pragma once\n", "STDIO.H")},
          {.path = "averylongname.mqr", .content = Squeezed("notes\n", "NOTES.MDR")},
          {.path = "plain.txt", .content = "plain"},
          {.path = "big.bin", .content = kBig},
          {.path = "out/"}};
}

TEST(SqueezeCommandLine, OnAPipeEachMessageIsOneLineEndingInALineFeed) {
  RunRows({
      {"two restored files, each on its own line",
       Files(),
       {.args = {"--unsqueeze", "stdio.hq", "averylongname.mqr"}},
       "USQ: STDIO.HQ  ->  STDIO.H\n"
       "USQ: AVERYL~1.MQR  ->  NOTES.MDR\n",
       0,
       {{.path = "stdio.h", .content = "#pragma once\n"},
        {.path = "notes.mdr", .content = "notes\n"}}},
      {"a restored file, a refusal, a file that is not there",
       Files(),
       {.args = {"--unsqueeze", "--output", "{root}/out", "stdio.hq", "plain.txt", "gone.tqt"}},
       "USQ: STDIO.HQ  ->  STDIO.H\n"
       "PLAIN.TXT is not a squeezed file.\n"
       "Cannot open GONE.TQT.\n",
       1,
       {{.path = "out/stdio.h", .content = "#pragma once\n"}}},
      {"squeezed files, and a refusal between them",
       Files(),
       {.args = {"--squeeze", "--output", "{root}/out", "plain.txt", "stdio.hq", "big.bin"}},
       "SQ: PLAIN.TXT  -->  PLAIN.TQT, scanning, analyzing, squeezing, done.\n"
       "File is already squeezed or the filename must be changed.\n"
       "SQ: BIG.BIN  -->  BIG.BQN, scanning, analyzing, squeezing, done.\n",
       1,
       {{.path = "out/plain.tqt", .content = Squeezed("plain", "PLAIN.TXT")},
        {.path = "out/big.bqn", .content = Squeezed(kBig, "BIG.BIN")}}},
      {"a squeeze that fails half-way: its words end their line, the message has its own",
       Files(),
       {.args = {"--squeeze", "-j", "1", "big.bin", "plain.txt"}, .faults = "read:1:EACCES"},
       "SQ: BIG.BIN  -->  BIG.BQN, scanning,\n"
       "Read error. Cannot squeeze file.\n",
       1,
       {{.path = "big.bqn", .exists = false}, {.path = "plain.tqt", .exists = false}}},
      {"a critical error",
       Files(),
       {.args = {"--unsqueeze", "stdio.hq"}, .faults = "read:1:EIO"},
       "Diskette I/O error. Check disk and try again.\n",
       1,
       {{.path = "stdio.h", .exists = false}}},
  });
}

// The names under the tree root, so that a refused run is seen to leave
// everything as it was.
std::set<std::string> Entries(const TempTree& tree) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(tree.root()))
    names.insert(fs::relative(e.path(), tree.root()).string());
  return names;
}

TEST(SqueezeCommandLine, AnOutputDirectoryThatIsNotThereIsAUsageError) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"unsqueeze into a missing directory",
       {"--unsqueeze", "--output", "{root}/missing", "stdio.hq"},
       "the output directory {root}/missing does not exist"},
      {"squeeze into a missing directory",
       {"--squeeze", "--output", "missing/deeper", "plain.txt"},
       "the output directory missing/deeper does not exist"},
      {"an output that is a file",
       {"--unsqueeze", "--output", "plain.txt", "stdio.hq"},
       "the output directory plain.txt is not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree(Files());
    const std::set<std::string> before = Entries(tree);
    const RunResult r = RunFileward(tree, {.args = c.args});
    std::string err = "fileward: " + c.err + " (see fileward --help)\n";
    if (const size_t at = err.find("{root}"); at != std::string::npos)
      err.replace(at, 6, tree.root());
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(SameOutput(err, r.err));
    EXPECT_EQ(Entries(tree), before);
  }
}

// Runs the program with its standard output on a terminal (set raw, so that
// the bytes read back are the program's own) and returns what it wrote.
std::string OnATerminal(const TempTree& tree, const std::vector<std::string>& args) {
  int master = -1, slave = -1;
  EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios t{};
  ::tcgetattr(slave, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(slave, TCSANOW, &t);
  const int in = ::open("/dev/null", O_RDONLY);
  const pid_t pid = StartFileward(tree, {.args = args}, in, slave, slave);
  ::close(in);
  ::close(slave);
  std::string out;
  char buf[4096];
  // The terminal reports EIO once the program, its last writer, has closed it.
  for (pollfd p{master, POLLIN, 0}; ::poll(&p, 1, 10000) > 0;) {
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(master);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

TEST(SqueezeCommandLine, OnATerminalTheScreenOfTheQCommandWithEachFileOnItsOwnLine) {
  TempTree tree(Files());
  EXPECT_TRUE(
      SameOutput("USQ: STDIO.HQ  ->  STDIO.H\n\r"
                 "USQ: AVERYL~1.MQR  ->  NOTES.MDR"
                 "\n\r\n\rPLAIN.TXT is not a squeezed file.\a\n\r\n\r"
                 "\n\r",
                 OnATerminal(tree, {"--unsqueeze", "stdio.hq", "averylongname.mqr", "plain.txt"})));
  EXPECT_TRUE(SameOutput(SqLine("PLAIN.TXT", "PLAIN.TQT") + "\n\r",
                         OnATerminal(tree, {"--squeeze", "plain.txt"})));
}

}  // namespace
}  // namespace fw_test
