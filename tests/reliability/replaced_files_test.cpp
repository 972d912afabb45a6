// Files that a command replaces: C over an existing file, Q U over an existing
// file, Q S over an existing squeezed file. However the command ends (a signal
// in the middle of the write, a full disk, a damaged input, a critical error)
// the old file is whole afterwards and no temporary is left beside it; and a
// copy never changes its own source, whatever another process links meanwhile.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "harness/screens.h"
#include "harness/tree_manifest.h"
#include "reliability/sweep_fixture.h"

namespace fw_test {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Text of `size` bytes that does not repeat, so that no part of a copy equals
// another part.
std::string Text(size_t size) {
  std::string t;
  uint32_t seed = 11;
  while (t.size() < size) {
    seed = seed * 1103515245u + 12345u;
    t += "word" + std::to_string(seed >> 12) + ((seed >> 8) % 11 == 0 ? "\n" : " ");
  }
  t.resize(size);
  return t;
}

// The program's temporaries anywhere under `dir`.
std::vector<std::string> Temporaries(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().filename().string().rfind(".fileward-", 0) == 0) found.push_back(e.path());
  return found;
}

// The squeezed form of `text` under the stored name BIG.TXT, made by the
// program's own command line.
std::string Squeezed(const std::string& text) {
  TempTree t({{.path = "big.txt", .content = text}});
  const LiveResult r =
      RunLive({.args = {"--squeeze", t.root() + "/big.txt"}, .env = SweepEnv(t.root())});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return ReadFile(t.root() + "/big.tqt");
}

const std::string kOld = "the old file, which must survive\n";

// A command that replaces OUT\<output>: C of W\BIG.TXT, Q U of W\BIG.TQT, Q S
// of W\BIG.TXT. C:\W holds ., .., BIG.TQT, BIG.TXT.
struct Replacing {
  const char* what;
  std::string keys;
  const char* output;  // under drive/out, holding kOld before the command
};
const Replacing kReplacing[] = {
    {"C over an existing file", "   CC:\\OUT\\\rY", "big.txt"},
    {"Q U over an existing file", "  QUC:\\OUT\r", "big.txt"},
    {"Q S over an existing squeezed file", "   QSC:\\OUT\r", "big.tqt"},
};

// 3 MiB for the copy (its kernel copies move 1 MiB a call), and the squeezer's
// and unsqueezer's host writes (sixteen blocks of 10,000 bytes) many times over.
Fixture Drive(const std::string& big, const std::string& squeezed, const char* output) {
  return {{.path = "drive/"},
          {.path = "drive/w/"},
          {.path = "drive/w/big.txt", .content = big},
          {.path = "drive/w/big.tqt", .content = squeezed},
          {.path = "drive/out/"},
          {.path = std::string("drive/out/") + output, .content = kOld}};
}

// Runs the program with `keys` and `faults` (one of them a SIGSTOP), waits for
// it to stop there, sends `sig` and lets it go on. The wait status at its end,
// or -1 when it never stopped.
int SignalAtTheStop(const std::string& drive, const std::string& keys, const std::string& faults,
                    int sig) {
  int in[2];
  if (::pipe(in) != 0) return -1;
  const int out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t pid =
      SpawnChild({FILEWARD_BINARY}, SweepEnv(drive, faults), drive + "/w", in[0], out, out);
  ::close(in[0]);
  ::close(out);
  EXPECT_EQ(::write(in[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  int status = 0;
  bool stopped = false;
  for (int waited = 0; waited < 20000; waited += 5) {
    const pid_t r = ::waitpid(pid, &status, WUNTRACED | WNOHANG);
    if (r == pid && WIFSTOPPED(status)) {
      stopped = true;
      break;
    }
    if (r == pid) break;  // it ended without reaching the stop
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!stopped) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ::close(in[1]);
    return -1;
  }
  ::kill(pid, sig);
  ::kill(pid, SIGCONT);
  ::waitpid(pid, &status, 0);
  ::close(in[1]);
  return status;
}

TEST(ReplacedFiles, ASignalInTheMiddleOfTheWriteLeavesTheOldFileWhole) {
  const std::string big = Text(3 << 20);
  const std::string squeezed = Squeezed(Text(300000));
  struct Stop {
    const char* command;
    const char* faults;  // the call the program stops at, well into its output
  };
  const Stop stops[] = {{"C over an existing file", "write:2:SIGSTOP"},
                        {"Q U over an existing file", "write:2:SIGSTOP"},
                        {"Q S over an existing squeezed file", "write:2:SIGSTOP"}};
  for (const Replacing& c : kReplacing) {
    const char* faults = nullptr;
    for (const Stop& s : stops)
      if (std::string(s.command) == c.what) faults = s.faults;
    for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGKILL}) {
      SCOPED_TRACE(std::string(c.what) + ", signal " + std::to_string(sig));
      const std::string input = c.output == std::string("big.tqt") ? big.substr(0, 600000) : big;
      TempTree tree(Drive(input, squeezed, c.output));
      const std::string drive = tree.root() + "/drive";
      const int status = SignalAtTheStop(drive, c.keys, faults, sig);
      ASSERT_NE(status, -1) << "the program never reached " << faults;
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
      EXPECT_EQ(ReadFile(drive + "/out/" + c.output), kOld) << "the old file is whole";
      const std::vector<std::string> temps = Temporaries(tree.root());
      // No handler runs for SIGKILL: the temporary may stay, the old file is whole.
      if (sig == SIGKILL) {
        EXPECT_LE(temps.size(), 1u);
      } else {
        EXPECT_TRUE(temps.empty()) << temps.front();
      }
      EXPECT_EQ(ReadFile(drive + "/w/big.txt"), input);
    }
  }
}

// A full disk from a chosen write on, and a critical error at one: the
// program says what it always says, the old file is as it was, no temporary.
TEST(ReplacedFiles, AFullDiskOrACriticalErrorLeavesTheOldFile) {
  // Several host writes of sixteen blocks each: four for Q U, two for Q S.
  const std::string big = Text(500000);
  const std::string squeezed = Squeezed(Text(500000));
  struct Failure {
    const char* command;
    const char* faults;
    std::string message;
  };
  const std::string io = Msg("Diskette I/O error. Check disk and try again.");
  const Failure failures[] = {
      {"C over an existing file", "write:1+:ENOSPC", Msg("Disk is full...")},
      {"C over an existing file", "close:1+:EDQUOT", Msg("Disk is full...")},
      {"C over an existing file", "write:1:EIO", io},
      {"Q U over an existing file", "write:1+:ENOSPC", Msg("Disk is Full.")},
      {"Q U over an existing file", "write:3+:ENOSPC", Msg("Disk is Full.")},
      {"Q U over an existing file", "write:3:EIO", io},
      {"Q S over an existing squeezed file", "write:1+:ENOSPC",
       Msg("Create or write error. Cannot squeeze file.")},
      {"Q S over an existing squeezed file", "write:2+:ENOSPC",
       Msg("Create or write error. Cannot squeeze file.")},
      {"Q S over an existing squeezed file", "write:2:EIO", io},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(std::string(f.command) + " with " + f.faults);
    const Replacing* c = nullptr;
    for (const Replacing& r : kReplacing)
      if (std::string(r.what) == f.command) c = &r;
    TempTree tree(Drive(big, squeezed, c->output));
    const std::string drive = tree.root() + "/drive";
    const LiveResult r =
        RunLive({.keys = c->keys, .cwd = drive + "/w", .env = SweepEnv(drive, f.faults)});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_TRUE(r.reached_prompt && EndsAtCommandPrompt(r.out_at_prompt)) << Visible(r.out);
    EXPECT_NE(r.out.find(f.message), std::string::npos) << Visible(r.out);
    EXPECT_EQ(ReadFile(drive + "/out/" + c->output), kOld);
    EXPECT_TRUE(Temporaries(tree.root()).empty());
    EXPECT_EQ(r.fds, (std::vector<std::string>{"0 -> pipe", "1 -> pipe", "2 -> pipe"}));
  }
}

// Q U of a damaged squeezed file: the checksum message as ever, but a good
// file of the stored name is not replaced by damaged bytes. Where no file
// stood, the damaged output is kept, as it always was.
TEST(ReplacedFiles, ADamagedSqueezedFileDoesNotReplaceAGoodFile) {
  const std::string text = Text(200000);
  const std::string good = Squeezed(text);
  std::string flipped = good;  // a byte of the code stream changed
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x10);
  const std::string cut = good.substr(0, good.size() / 2);  // cut short
  const std::string crc = Msg("There was a CRC error. The unsqueezed file may be damaged.");
  for (const std::string* damaged : {static_cast<const std::string*>(&flipped), &cut}) {
    for (const bool older : {true, false}) {
      SCOPED_TRACE(std::string(damaged == &cut ? "cut short" : "a byte changed") +
                   (older ? ", over a good file" : ", no file there"));
      Fixture f = {{.path = "drive/"},
                   {.path = "drive/w/"},
                   {.path = "drive/w/big.tqt", .content = *damaged},
                   {.path = "drive/out/"}};
      if (older) f.push_back({.path = "drive/out/big.txt", .content = kOld});
      TempTree tree(f);
      const std::string drive = tree.root() + "/drive";
      const LiveResult r =
          RunLive({.keys = "  QUC:\\OUT\r", .cwd = drive + "/w", .env = SweepEnv(drive)});
      EXPECT_EQ(r.exit_code, 1) << r.err;
      EXPECT_NE(r.out.find(crc), std::string::npos) << Visible(r.out);
      const std::string after = ReadFile(drive + "/out/big.txt");
      if (older) {
        EXPECT_EQ(after, kOld);
      } else {
        EXPECT_FALSE(after.empty());
        EXPECT_NE(after, text);
      }
      EXPECT_TRUE(Temporaries(tree.root()).empty());
    }
  }
}

// While "already exists. Copy over it (Y/N)?" waits, another process makes the
// destination another name of the source, as de-duplicating backup tools do.
// The answer Y then meets the same file: "Cannot copy file over itself.", and
// the source keeps every byte.
TEST(ReplacedFiles, ACopyNeverTruncatesASourceLinkedWhileTheQuestionWaits) {
  const std::string source = Text(588895);
  struct Change {
    const char* what;
    void (*make)(const std::string& source, const std::string& destination);
  };
  const Change changes[] = {
      {"a hard link (ln -f)",
       [](const std::string& from, const std::string& to) {
         fs::remove(to);
         fs::create_hard_link(from, to);
       }},
      {"a symbolic link",
       [](const std::string& from, const std::string& to) {
         fs::remove(to);
         fs::create_symlink(from, to);
       }},
  };
  for (const Change& c : changes) {
    for (const bool multi : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (multi ? ", tagged files" : ", one file"));
      // One file: A.TXT copied as C:\OUT\B.TXT; tagged files: into C:\OUT.
      const std::string dest = multi ? "a.txt" : "b.txt";
      TempTree tree({{.path = "drive/"},
                     {.path = "drive/w/"},
                     {.path = "drive/w/a.txt", .content = source},
                     {.path = "drive/out/"},
                     {.path = "drive/out/" + dest, .content = kOld}});
      const std::string drive = tree.root() + "/drive";
      const std::string keys = multi ? "M  +CC:\\OUT\rTY" : "  CC:\\OUT\\B.TXT\r";
      const LiveResult r =
          RunLive({.keys = keys,
                   .cwd = drive + "/w",
                   .env = SweepEnv(drive),
                   .later_keys = {"Y"},
                   .between = [&](size_t) { c.make(drive + "/w/a.txt", drive + "/out/" + dest); }});
      ASSERT_EQ(r.out_at_step.size(), 1u) << Visible(r.out);
      EXPECT_NE(r.out_at_step[0].find("already exists. Copy over it (Y/N)? "), std::string::npos)
          << Visible(r.out_at_step[0]);
      EXPECT_EQ(r.exit_code, 1) << r.err;
      EXPECT_EQ(ReadFile(drive + "/w/a.txt"), source) << "the source keeps every byte";
      EXPECT_EQ(r.out.find("Copying"), std::string::npos) << Visible(r.out);
      const bool refused = r.out.find(Msg("Cannot copy file over itself.")) != std::string::npos;
      EXPECT_EQ(refused, !multi) << Visible(r.out);
      EXPECT_TRUE(Temporaries(tree.root()).empty());
    }
  }
}

// The copy holds a file to the size it had when it was opened: one cut short
// while "already exists. Copy over it (Y/N)?" waits (the source is open by
// then) ends before that size, which is a failed read, not a whole copy. The
// old destination stays as it was, and a source of the same size as at the
// open is copied whole, its end known without a read of its own.
TEST(ReplacedFiles, ASourceCutShortWhileTheQuestionWaitsIsAFailedRead) {
  const std::string source = Text(588895);
  for (const bool cut : {true, false}) {
    SCOPED_TRACE(cut ? "cut to half its size" : "left as it was");
    TempTree tree({{.path = "drive/"},
                   {.path = "drive/w/"},
                   {.path = "drive/w/a.txt", .content = source},
                   {.path = "drive/out/"},
                   {.path = "drive/out/b.txt", .content = kOld}});
    const std::string drive = tree.root() + "/drive";
    const LiveResult r = RunLive({.keys = "  CC:\\OUT\\B.TXT\r",
                                  .cwd = drive + "/w",
                                  .env = SweepEnv(drive),
                                  .later_keys = {"Y"},
                                  .between = [&](size_t) {
                                    if (cut) fs::resize_file(drive + "/w/a.txt", source.size() / 2);
                                  }});
    ASSERT_EQ(r.out_at_step.size(), 1u) << Visible(r.out);
    EXPECT_NE(r.out_at_step[0].find("already exists. Copy over it (Y/N)? "), std::string::npos)
        << Visible(r.out_at_step[0]);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    const bool failed = r.out.find(Msg("Cannot read source file.")) != std::string::npos;
    EXPECT_EQ(failed, cut) << Visible(r.out);
    EXPECT_EQ(ReadFile(drive + "/out/b.txt"), cut ? std::string(kOld) : source);
    EXPECT_TRUE(Temporaries(tree.root()).empty());
  }
}

}  // namespace
}  // namespace fw_test
