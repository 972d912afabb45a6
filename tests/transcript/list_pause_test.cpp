// The list command's pause on a real terminal: from a pipe every key is taken
// by the key test before an entry, so only a terminal, where keys come when
// they are typed, reaches "Press any key to continue list." with nothing
// pending and shows what the key typed there does.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "harness/screens.h"
#include "harness/transcript.h"

namespace fw_test {
namespace {

using Clock = std::chrono::steady_clock;

class ListOnATerminal : public ::testing::Test {
 protected:
  void SetUp() override { tree_.AddNumberedFiles("", "F", "TXT", 140); }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      int status;
      ::waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) ::close(master_);
  }

  void Start() {
    winsize ws = {24, 80, 0, 0};
    pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      if (::chdir(tree_.root().c_str()) != 0) _exit(126);
      const std::string drives = "FILEWARD_DRIVES=C=" + tree_.root() + ":size=1000000:free=250000";
      char* envp[] = {const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>("TZ=UTC"),
                      const_cast<char*>("TERM=xterm"), const_cast<char*>(drives.c_str()), nullptr};
      char* argv[] = {const_cast<char*>(FILEWARD_BINARY), nullptr};
      ::execve(argv[0], argv, envp);
      _exit(127);
    }
  }

  void Type(const std::string& keys) {
    ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Reads what the program writes until `text` has appeared after `from`.
  bool WaitFor(const std::string& text, size_t from = 0) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (out_.find(text, from) == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p = {master_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) return false;
      out_.append(buf, static_cast<size_t>(n));
    }
    return true;
  }

  TempTree tree_{{}};
  pid_t pid_ = -1;
  int master_ = -1;
  std::string out_;
};

const std::string kPause = "\n\rPress any key to continue list.";

TEST_F(ListOnATerminal, AKeyAtThePauseGoesOnAndEscEndsTheList) {
  Start();
  const std::string first = Line(1, "F0001.TXT", "Jun 15,1990 10:07a [ARC] (     0)", 'S', '*');
  Type("T*.*\r");
  ASSERT_TRUE(WaitFor(first)) << Visible(out_);
  // Any key but ESC: a line break and the last two names.
  Type("\\T");
  ASSERT_TRUE(WaitFor(kPause)) << Visible(out_);
  size_t at = out_.find(kPause) + kPause.size();
  Type("k");
  ASSERT_TRUE(WaitFor(first, at)) << Visible(out_);
  EXPECT_EQ(Visible(out_.substr(at, out_.find(first, at) - at)),
            Visible("\n\r\n\rF0139.TXT    F0140.TXT    "));
  // ESC: the list ends at once, and the loop shows the entry line.
  at = out_.find(first, at) + first.size();
  Type("\\T");
  ASSERT_TRUE(WaitFor(kPause, at)) << Visible(out_);
  at = out_.find(kPause, at) + kPause.size();
  Type("\x1b");
  ASSERT_TRUE(WaitFor(first, at)) << Visible(out_);
  EXPECT_EQ(out_.find(first, at), at) << Visible(out_.substr(at));
  Type("X");
}

}  // namespace
}  // namespace fw_test
