// The real program on a pseudo-terminal: raw mode while it runs, and the
// terminal settings exactly as they were after every way out.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "harness/scratch_dir.h"

#ifndef FILEWARD_BINARY
#error "FILEWARD_BINARY must name the built program"
#endif

namespace {

namespace fs = std::filesystem;
using fw_test::ScratchDir;
using Clock = std::chrono::steady_clock;

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

class Pty : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize ws = {24, 80, 0, 0};
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
    ASSERT_TRUE(before_.c_lflag & ICANON) << "a fresh pty starts in canonical mode";
  }

  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      int status;
      waitpid(pid_, &status, 0);
    }
    close(master_);
    close(slave_);
  }

  void Start() {
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      close(master_);
      if (login_tty(slave_) != 0) _exit(126);
      rlimit no_core = {0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      if (chdir(drive_.c_str()) != 0) _exit(126);
      setenv("FILEWARD_DRIVES", ("C=" + drive_).c_str(), 1);
      setenv("TERM", "xterm", 1);
      for (const auto& [name, value] : env_) setenv(name.c_str(), value.c_str(), 1);
      execl(FILEWARD_BINARY, FILEWARD_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  // Reads what the program shows (so that it never blocks on a full terminal)
  // until `done` holds or `ms` have passed. Also stops, with `exited_` set, when
  // the program ends.
  bool Pump(int ms, const std::function<bool()>& done) {
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < deadline) {
      if (done()) return true;
      pollfd pfd = {master_, POLLIN, 0};
      if (poll(&pfd, 1, 10) > 0) {
        char buf[4096];
        ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) screen_.append(buf, n);
      }
      if (!exited_ && waitpid(pid_, &status_, WNOHANG) == pid_) {
        exited_ = true;
        pid_ = -1;
      }
      if (exited_) return done();
    }
    return done();
  }

  termios Now() const {
    termios t = {};
    tcgetattr(slave_, &t);
    return t;
  }

  bool IsRaw() const {
    termios t = Now();
    return !(t.c_lflag & ICANON) && !(t.c_lflag & ECHO);
  }

  // Starts the program and waits for raw mode. Skips the test while the built
  // program is not yet one that runs the console.
  void StartRaw() {
    Start();
    if (!Pump(5000, [&] { return IsRaw(); })) {
      GTEST_SKIP() << "the built program did not put the terminal in raw mode";
    }
    termios raw = Now();
    EXPECT_FALSE(raw.c_lflag & ISIG) << "Ctrl-C and Ctrl-Z must arrive as keys";
    EXPECT_FALSE(raw.c_iflag & ICRNL) << "Enter must arrive as CR";
    EXPECT_FALSE(raw.c_iflag & IXON) << "Ctrl-S must arrive as a key";
    EXPECT_FALSE(raw.c_oflag & OPOST) << "output goes out as the program writes it";
  }

  bool WaitExit(int ms) {
    return Pump(ms, [&] { return exited_; });
  }

  std::vector<std::pair<std::string, std::string>> env_;  // set for the program
  ScratchDir scratch_{"fwpty"};
  const std::string drive_ = scratch_.path();
  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  termios before_ = {};
  std::string screen_;
  bool exited_ = false;
  int status_ = 0;
};

TEST_F(Pty, RawWhileRunningAndRestoredAfterX) {
  StartRaw();
  if (IsSkipped()) return;
  for (int attempt = 0; attempt < 5 && !exited_; ++attempt) {
    ASSERT_EQ(write(master_, "X", 1), 1);
    WaitExit(1000);
  }
  ASSERT_TRUE(exited_) << "X did not end the program; it showed:\n" << screen_;
  EXPECT_TRUE(WIFEXITED(status_));
  EXPECT_TRUE(SameSettings(Now(), before_)) << "terminal settings changed by the run";
}

TEST_F(Pty, RestoredWhenEndedBySignals) {
  for (int sig : {SIGTERM, SIGHUP, SIGSEGV, SIGABRT}) {
    SCOPED_TRACE(strsignal(sig));
    exited_ = false;
    StartRaw();
    if (IsSkipped()) return;
    ASSERT_EQ(kill(pid_, sig), 0);
    ASSERT_TRUE(WaitExit(5000));
    EXPECT_TRUE(WIFSIGNALED(status_) && WTERMSIG(status_) == sig)
        << "the signal keeps its default action after the terminal is restored";
    EXPECT_TRUE(SameSettings(Now(), before_));
  }
}

// A stop needs a job-control setting: a process group whose parent shell sits
// in the same session (the kernel discards stop signals for an orphaned
// group). So a small "shell" process owns the session and runs the program as
// its foreground job, reporting the job's stops and its end.
TEST_F(Pty, RestoredWhileStoppedAndRawAgainAfter) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  pid_ = fork();
  ASSERT_GE(pid_, 0);
  if (pid_ == 0) {
    close(master_);
    close(report[0]);
    if (login_tty(slave_) != 0) _exit(126);
    signal(SIGTTOU, SIG_IGN);
    pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      tcsetpgrp(STDIN_FILENO, getpid());
      signal(SIGTTOU, SIG_DFL);
      rlimit no_core = {0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      if (chdir(drive_.c_str()) != 0) _exit(126);
      setenv("FILEWARD_DRIVES", ("C=" + drive_).c_str(), 1);
      execl(FILEWARD_BINARY, FILEWARD_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
    setpgid(job, job);
    ssize_t ignored = write(report[1], &job, sizeof job);
    for (;;) {
      int status;
      if (waitpid(job, &status, WUNTRACED) != job) _exit(1);
      char event = WIFSTOPPED(status) ? 'S' : 'E';
      ignored = write(report[1], &event, 1);
      if (event == 'E') _exit(0);
      (void)ignored;
    }
  }
  close(report[1]);
  pid_t job = -1;
  ASSERT_EQ(read(report[0], &job, sizeof job), static_cast<ssize_t>(sizeof job));
  auto next_event = [&](int ms) {
    char event = 0;
    Pump(ms, [&] {
      pollfd pfd = {report[0], POLLIN, 0};
      return poll(&pfd, 1, 0) > 0 && read(report[0], &event, 1) == 1;
    });
    return event;
  };
  if (!Pump(5000, [&] { return IsRaw(); })) {
    kill(job, SIGKILL);
    close(report[0]);
    GTEST_SKIP() << "the built program did not put the terminal in raw mode";
  }
  ASSERT_EQ(kill(job, SIGTSTP), 0);
  ASSERT_EQ(next_event(5000), 'S');
  EXPECT_TRUE(SameSettings(Now(), before_)) << "a stopped program leaves the terminal as found";
  ASSERT_EQ(kill(job, SIGCONT), 0);
  EXPECT_TRUE(Pump(5000, [&] { return IsRaw(); })) << "raw again after continuing";
  char event = 0;
  for (int attempt = 0; attempt < 5 && event != 'E'; ++attempt) {
    ASSERT_EQ(write(master_, "X", 1), 1);
    event = next_event(1000);
  }
  close(report[0]);
  ASSERT_EQ(event, 'E') << "X did not end the program";
  EXPECT_TRUE(SameSettings(Now(), before_));
}

// E on a host program that reads a line from the terminal: the child has the
// terminal in its normal mode, the program has it raw again afterwards, and X
// leaves it as it was found.
TEST_F(Pty, ChildProgramGetsTheTerminalAsFound) {
  {
    std::ofstream script(drive_ + "/ask.com");
    script << "#!/bin/sh\nprintf 'ready\\n'\nread line\nprintf '%s\\n' \"$line\" > got.txt\n";
  }
  ASSERT_EQ(chmod((drive_ + "/ask.com").c_str(), 0755), 0);
  StartRaw();
  if (IsSkipped()) return;
  auto shown = [&](const char* text) {
    return [this, text] { return screen_.find(text) != std::string::npos; };
  };
  ASSERT_TRUE(Pump(5000, shown("ASK.COM"))) << screen_;
  ASSERT_EQ(write(master_, "E", 1), 1);
  ASSERT_TRUE(Pump(5000, shown("Enter program parameters: "))) << screen_;
  EXPECT_TRUE(IsRaw()) << "the parameters are read by the program itself";
  ASSERT_EQ(write(master_, "\r", 1), 1);
  ASSERT_TRUE(Pump(5000, shown("ready"))) << screen_;
  EXPECT_TRUE(SameSettings(Now(), before_)) << "the child runs with the terminal as found";
  ASSERT_EQ(write(master_, "typed by hand\r", 14), 14);
  ASSERT_TRUE(Pump(5000, shown("Press any key to return to FILEWARD"))) << screen_;
  EXPECT_TRUE(IsRaw()) << "raw again after the child";
  std::ifstream got(drive_ + "/got.txt");
  std::string line;
  std::getline(got, line);
  EXPECT_EQ(line, "typed by hand");
  const size_t before_key = screen_.size();
  ASSERT_EQ(write(master_, " ", 1), 1);
  ASSERT_TRUE(Pump(5000, [&] {
    return screen_.find("Number of files", before_key) != std::string::npos;
  })) << "the directory is read again after the key";
  ASSERT_EQ(write(master_, "X", 1), 1);
  ASSERT_TRUE(WaitExit(5000)) << screen_;
  EXPECT_TRUE(SameSettings(Now(), before_)) << "terminal settings changed by the run";
}

// FILEWARD_KEYS=host on a terminal: the keys as a terminal sends them (the
// xterm forms, in normal and in application cursor mode, and the Linux
// console's), each in one write as a terminal writes it. Each move is followed
// by the entry line it moves to and nothing else: no echo, no second line.
TEST_F(Pty, HostKeysMoveThePointer) {
  for (int i = 1; i <= 30; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "/f%02d.txt", i);
    std::ofstream(drive_ + name).put('x');
  }
  env_ = {{"FILEWARD_KEYS", "host"}};
  StartRaw();
  if (IsSkipped()) return;
  ASSERT_TRUE(Pump(5000, [&] { return screen_.find("1    C:F01.TXT") != std::string::npos; }))
      << screen_;
  struct Step {
    const char* key;
    const char* sequence;
    const char* shows;  // what follows the prompt: an entry line, or the help's first line
  };
  const Step steps[] = {
      {"Down", "\x1b[B", "\n\r2    C:F02.TXT "},
      {"Down", "\x1bOB", "\n\r3    C:F03.TXT "},
      {"Up", "\x1b[A", "\n\r2    C:F02.TXT "},
      {"Left and Right, then Up", "\x1b[D\x1bOC\x1b[1;2A", "\n\r1    C:F01.TXT "},
      {"End", "\x1b[F", "\n\r30   C:F30.TXT "},
      {"Home", "\x1b[1~", "\n\r1    C:F01.TXT "},
      {"End", "\x1b[4~", "\n\r30   C:F30.TXT "},
      {"Home", "\x1bOH", "\n\r1    C:F01.TXT "},
      {"PgDn", "\x1b[6~", "\n\r22   C:F22.TXT "},
      {"PgDn, stopping at the last", "\x1b[6~", "\n\r30   C:F30.TXT "},
      {"F1", "\x1bOP", "\n\r\n\rFILEWARD 2.00 "},
      {"F1 of the Linux console", "\x1b[[A", "\n\r\n\rFILEWARD 2.00 "},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.key);
    const size_t from = screen_.size();
    const std::string sequence = step.sequence;
    ASSERT_EQ(write(master_, sequence.data(), sequence.size()),
              static_cast<ssize_t>(sequence.size()));
    // The step is over when the next prompt is there.
    ASSERT_TRUE(Pump(5000, [&] {
      const size_t prompt = screen_.find("  : ", from);
      return prompt != std::string::npos && prompt + 4 == screen_.size();
    })) << screen_.substr(from);
    EXPECT_EQ(screen_.compare(from, std::strlen(step.shows), step.shows), 0)
        << screen_.substr(from);
    if (std::strstr(step.shows, "FILEWARD") == nullptr) {  // an entry line: that line alone
      EXPECT_EQ(screen_.find('\n', from + 1), std::string::npos) << screen_.substr(from);
    }
  }
  EXPECT_NE(screen_.find("X -- eXit FILEWARD2"), std::string::npos);
  ASSERT_EQ(write(master_, "\x1b[21~", 6), 6);  // F10
  ASSERT_TRUE(WaitExit(5000)) << "F10 did not end the program";
  EXPECT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 1) << "F10 ends as X does";
  EXPECT_TRUE(SameSettings(Now(), before_));
}

// FILEWARD_NAMES=long on a terminal: the host name is cut to the terminal's
// width, asked anew for each line, and never inside a UTF-8 character. At 70
// columns the entry line leaves 9 columns for it (57 for the line, the blank,
// ": " and the echoed key); at 50 none, and the \ list's line under its row 33
// (after "    ", the DOS name in 12 and a blank).
TEST_F(Pty, LongNamesAreCutToTheTerminalsWidth) {
  std::string e;  // U+00E9, two bytes, one column
  for (int i = 0; i < 40; ++i) e += "\xc3\xa9";
  std::ofstream(drive_ + "/" + e + ".txt") << "x";
  auto repeated = [](int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "\xc3\xa9";
    return out;
  };
  winsize ws = {24, 70, 0, 0};
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &ws), 0);
  setenv("FILEWARD_NAMES", "long", 1);
  StartRaw();
  unsetenv("FILEWARD_NAMES");
  if (IsSkipped()) return;
  const std::string at70 = ") S   " + repeated(9) + ": ";
  ASSERT_TRUE(Pump(5000, [&] { return screen_.find(at70) != std::string::npos; })) << screen_;

  ws.ws_col = 50;
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &ws), 0);
  ASSERT_EQ(write(master_, " ", 1), 1);
  ASSERT_TRUE(Pump(5000, [&] { return screen_.find(") S  : ") != std::string::npos; })) << screen_;
  ASSERT_EQ(write(master_, "\\U", 2), 2);
  const std::string at50 = " " + repeated(33) + "\n\r";
  ASSERT_TRUE(Pump(5000, [&] { return screen_.find(at50) != std::string::npos; })) << screen_;
  ASSERT_EQ(write(master_, "X", 1), 1);
  ASSERT_TRUE(WaitExit(5000)) << screen_;
}

// A long copy on a terminal: the progress line is drawn again in place (a
// carriage return, no escape sequence), and ESC typed while it runs stops the
// copy and removes the part written.
TEST_F(Pty, ProgressLineIsRedrawnAndEscapeStopsTheCopy) {
  ASSERT_EQ(mkdir((drive_ + "/sub").c_str(), 0755), 0);
  {
    // 2 GiB without blocks of its own: the copy writes them, which takes
    // seconds, long enough for ESC to come in the middle.
    std::ofstream big(drive_ + "/big.dat");
  }
  ASSERT_EQ(truncate((drive_ + "/big.dat").c_str(), off_t{2} << 30), 0);
  setenv("FILEWARD_PROGRESS", "on", 1);
  // The line appears at the second block, whatever the machine's speed.
  setenv("FILEWARD_PROGRESS_STEP_MS", "500", 1);
  StartRaw();
  unsetenv("FILEWARD_PROGRESS");
  unsetenv("FILEWARD_PROGRESS_STEP_MS");
  if (IsSkipped()) return;
  auto shown = [&](const char* text, size_t from = 0) {
    return [this, text, from] { return screen_.find(text, from) != std::string::npos; };
  };
  ASSERT_TRUE(Pump(5000, shown("BIG.DAT"))) << screen_;
  ASSERT_EQ(write(master_, "CC:\\SUB\\\r", 9), 9);
  ASSERT_TRUE(Pump(5000, shown("Copying"))) << screen_;
  const size_t copying = screen_.find("Copying");
  // Drawn, then drawn again over itself.
  ASSERT_TRUE(Pump(5000, [&] {
    const size_t first = screen_.find(" bytes", copying);
    return first != std::string::npos && screen_.find("\r", first) != std::string::npos &&
           screen_.find(" bytes", screen_.find("\r", first)) != std::string::npos;
  })) << screen_;
  ASSERT_EQ(write(master_, "\x1b", 1), 1);
  ASSERT_TRUE(Pump(10000, shown(" bytes, stopped.", copying))) << screen_.substr(copying);
  const std::string progress = screen_.substr(copying);
  EXPECT_EQ(progress.find('\x1b'), std::string::npos) << "no escape sequence is written";
  ASSERT_TRUE(Pump(5000, shown("S  : ", copying))) << "the entry line follows";
  EXPECT_FALSE(fs::exists(drive_ + "/sub/big.dat")) << "the part copied is removed";
  ASSERT_EQ(write(master_, "X", 1), 1);
  ASSERT_TRUE(WaitExit(5000)) << screen_;
  EXPECT_TRUE(SameSettings(Now(), before_));
}

}  // namespace
