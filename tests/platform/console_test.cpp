// The console on pipes, as scripts and the transcript tests drive it. Every case
// runs in a child process with its own stdin and stdout, so that the console's
// state (input read so far, end of input) starts fresh each time.

#include "platform/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

struct Outcome {
  std::string screen;  // what reached stdout
  std::string report;  // what the body returned
  int exit_code = -1;  // -1 when it did not exit normally
};

std::string ReadAll(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, n);
  return s;
}

// Runs `body` in a child whose stdin gives `input` (then the end of input,
// unless `keep_open`) and whose stdout is captured.
Outcome RunConsole(const std::string& input, const std::function<std::string()>& body,
                   bool keep_open = false, const char* charset = nullptr) {
  int in[2], out[2], rep[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(rep), 0);
  EXPECT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  if (!keep_open) close(in[1]);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]);
    close(out[0]);
    close(out[1]);
    close(rep[0]);
    if (keep_open) close(in[1]);
    if (charset) setenv("FILEWARD_CHARSET", charset, 1);
    dos::ConsoleInit();
    std::string r = body();
    dos::ConsoleFlush();
    ssize_t ignored = write(rep[1], r.data(), r.size());
    (void)ignored;
    _exit(0);
  }
  close(in[0]);
  close(out[1]);
  close(rep[1]);
  Outcome o;
  o.screen = ReadAll(out[0]);
  o.report = ReadAll(rep[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) o.exit_code = WEXITSTATUS(status);
  if (keep_open) close(in[1]);
  close(out[0]);
  close(rep[0]);
  return o;
}

std::string Keys(int n) {
  std::string r;
  for (int i = 0; i < n; ++i) {
    if (!r.empty()) r += ' ';
    r += std::to_string(dos::DirectConsoleInput());
  }
  return r;
}

TEST(Console, KeysFromAPipe) {
  struct Case {
    const char* input;
    int count;
    const char* keys;
  };
  const Case cases[] = {
      {"ab", 2, "97 98"},
      {"\x1b[A"
       "x",
       3, "0 72 120"},
      {"\x1b"
       "x",
       2, "27 120"},
      {"\x1b", 1, "27"},          // ESC as the last byte: the ESC key
      {"\r\nq", 2, "13 113"},     // CR LF is one Enter
      {"\n\nq", 3, "13 13 113"},  // here-document lines
      {"\r\rq", 3, "13 13 113"},
      {"\x7f\x03\x1a", 3, "8 3 26"},
      {"\x1b[15~\x1b[99~z", 3, "0 63 122"},  // an unknown sequence is dropped whole
  };
  for (const Case& c : cases) {
    Outcome o = RunConsole(c.input, [&] { return Keys(c.count); });
    EXPECT_EQ(o.report, c.keys) << c.input;
    EXPECT_EQ(o.exit_code, 0);
  }
}

// With host keys an extended key is one key for the command loop's read and no
// key for any other; a typed NUL is a key in both modes.
TEST(Console, HostKeysReachOnlyTheCommandRead) {
  enum Read { kInput, kCommand, kPoll };
  struct Case {
    const char* what;
    dos::KeysMode mode;
    Read read;
    int count;
    const char* keys;
  };
  const std::string input = std::string("\x1b[Ba\x1b[1;5H") + '\0' + "\x1bOPb";
  const Case cases[] = {
      {"DOS: the pairs", dos::KeysMode::kDos, kInput, 8, "0 80 97 0 71 0 0 59"},
      {"DOS: the loop gets the pairs too", dos::KeysMode::kDos, kCommand, 4, "0 80 97 0"},
      {"DOS: the key test takes each code", dos::KeysMode::kDos, kPoll, 4, "0 80 97 0"},
      {"host: passed over", dos::KeysMode::kHost, kInput, 3, "97 0 98"},
      {"host: one key for the loop", dos::KeysMode::kHost, kCommand, 5, "336 97 327 0 315"},
      {"host: passed over by the key test", dos::KeysMode::kHost, kPoll, 4, "97 0 98 -1"},
  };
  for (const Case& c : cases) {
    Outcome o = RunConsole(input, [&] {
      dos::SetConsoleKeysMode(c.mode);
      std::string r;
      for (int i = 0; i < c.count; ++i) {
        const int key = c.read == kInput     ? dos::DirectConsoleInput()
                        : c.read == kCommand ? dos::DirectConsoleCommandInput()
                                             : dos::DirectConsolePoll();
        r += (r.empty() ? "" : " ") + std::to_string(key);
      }
      return r;
    });
    EXPECT_EQ(o.report, c.keys) << c.what;
  }
}

TEST(Console, KeysSettingTakesHostOrDos) {
  std::string error;
  EXPECT_TRUE(dos::ReadKeysSetting("host", error));
  EXPECT_EQ(dos::ConsoleKeysMode(), dos::KeysMode::kHost);
  EXPECT_FALSE(dos::ReadKeysSetting("HOST", error));
  EXPECT_EQ(error, "FILEWARD_KEYS: 'HOST' is not host or dos (leave it unset for dos)");
  EXPECT_EQ(dos::ConsoleKeysMode(), dos::KeysMode::kHost) << "a refused value changes nothing";
  EXPECT_TRUE(dos::ReadKeysSetting("dos", error));
  EXPECT_EQ(dos::ConsoleKeysMode(), dos::KeysMode::kDos);
  EXPECT_TRUE(dos::ReadKeysSetting("host", error));
  EXPECT_TRUE(dos::ReadKeysSetting(nullptr, error));
  EXPECT_EQ(dos::ConsoleKeysMode(), dos::KeysMode::kDos) << "unset";
}

// On a terminal the console itself puts it in raw mode: the signal keys arrive
// as codes, and only the clock tells a lone ESC from a sequence.
TEST(Console, KeysFromATerminal) {
  int master, slave;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  int rep[2];
  ASSERT_EQ(pipe(rep), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(master);
    close(rep[0]);
    dup2(slave, 0);
    dup2(slave, 1);
    dos::ConsoleInit();
    std::string r = dos::ConsoleIsTerminal() ? "tty" : "pipe";
    for (int i = 0; i < 9; ++i) r += " " + std::to_string(dos::DirectConsoleInput());
    dos::ConsoleSuspend();
    ssize_t ignored = write(rep[1], r.data(), r.size());
    (void)ignored;
    _exit(0);
  }
  close(rep[1]);
  auto send = [&](const char* bytes, size_t n) { ASSERT_EQ(write(master, bytes, n), (ssize_t)n); };
  // Keys typed before raw mode would meet the line discipline instead.
  termios t;
  for (int i = 0; i < 500 && tcgetattr(slave, &t) == 0 && (t.c_lflag & ICANON); ++i) usleep(10000);
  ASSERT_FALSE(t.c_lflag & ICANON) << "the console did not enter raw mode";
  ASSERT_FALSE(t.c_lflag & (ECHO | ISIG));
  send("\x03\x1a\x7f\r", 4);  // Ctrl-C, Ctrl-Z, DEL, Enter
  send("\x1b[A", 3);          // a sequence arrives in one piece
  send("\x1b", 1);            // a lone ESC, then nothing for a while
  usleep(300 * 1000);
  send("q\x1b[1;5B", 7);
  std::string report;
  char buf[256];
  ssize_t n;
  while ((n = read(rep[0], buf, sizeof buf)) > 0) report.append(buf, n);
  close(rep[0]);
  int status;
  waitpid(pid, &status, 0);
  termios after;
  tcgetattr(slave, &after);
  EXPECT_TRUE(after.c_lflag & ICANON) << "restored on the way out";
  close(master);
  close(slave);
  EXPECT_EQ(report, "tty 3 26 8 13 0 72 27 113 0");
}

TEST(Console, EndOfInputEndsTheProgramWithCodeOne) {
  Outcome o = RunConsole("a", [] {
    dos::DirectConsoleWrite("before");
    dos::DirectConsoleInput();
    dos::DirectConsoleInput();
    return std::string("not reached");
  });
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.report, "");
  EXPECT_EQ(o.screen, "before");  // flushed on the way out
}

TEST(Console, PollNeverBlocksAndKeepsTheKey) {
  // The writer stays open: nothing is waiting, and the poll must not wait.
  Outcome none = RunConsole(
      "", [] { return std::to_string(dos::DirectConsolePoll()); }, true);
  EXPECT_EQ(none.report, "-1");
  Outcome some = RunConsole(
      "k",
      [] {
        int first = dos::DirectConsolePoll();
        int second = dos::DirectConsolePoll();
        return std::to_string(first) + " " + std::to_string(second);
      },
      true);
  EXPECT_EQ(some.report, "107 -1");
  // An extended key: the poll takes the 0, the scan code waits for the next read.
  Outcome ext = RunConsole(
      "\x1b[B",
      [] {
        int first = dos::DirectConsolePoll();
        int second = dos::DirectConsoleInput();
        return std::to_string(first) + " " + std::to_string(second);
      },
      true);
  EXPECT_EQ(ext.report, "0 80");
  // At the end of input the poll reports nothing instead of ending the program.
  Outcome end = RunConsole("", [] { return std::to_string(dos::DirectConsolePoll()); });
  EXPECT_EQ(end.report, "-1");
  EXPECT_EQ(end.exit_code, 0);
}

TEST(Console, OutputIsFlushedBeforeEveryKeyRead) {
  // The child waits for a key after writing; the text must already be out, or
  // the user would be asked a question they cannot see.
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    dos::ConsoleInit();
    dos::DirectConsoleWrite("Question? ");
    dos::DirectConsoleInput();
    _exit(0);
  }
  close(in[0]);
  close(out[1]);
  char buf[64];
  ssize_t n = read(out[0], buf, sizeof buf);  // arrives while the child waits
  EXPECT_EQ(std::string(buf, n > 0 ? n : 0), "Question? ");
  ASSERT_EQ(write(in[1], "y", 1), 1);
  close(in[1]);
  int status;
  waitpid(pid, &status, 0);
  close(out[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(Console, ReadLineEditsAndEchoes) {
  struct Case {
    const char* name;
    std::string input;
    int max;
    std::string text;
    std::string screen;
  };
  const Case cases[] = {
      {"typed and ended by Enter", "a b\r", 10, "a b", "a b\r\n"},
      {"backspace erases",
       "abc\x7f"
       "d\r",
       10, "abd", "abc\b \bd\r\n"},
      {"backspace at the start does nothing", "\x08x\r", 10, "x", "x\r\n"},
      {"case is kept", "MiXed\n", 10, "MiXed", "MiXed\r\n"},
      {"beyond the maximum is refused", "abcdef\r", 4, "abcd", "abcd\r\n"},
      {"ESC takes the line back",
       "ab\x1b"
       "c\r",
       10, "c", "ab\b \b\b \bc\r\n"},
      {"cursor keys are ignored", "a\x1b[Db\r", 10, "ab", "ab\r\n"},
      {"end of input ends the line", "xy", 10, "xy", "xy"},
      {"tab is a character", "a\tb\r", 10, "a\tb", "a\tb\r\n"},
  };
  for (const Case& c : cases) {
    Outcome o = RunConsole(c.input, [&] {
      char buf[256];
      int n = dos::ConsoleReadLine(buf, c.max);
      return std::to_string(n) + ":" + buf;
    });
    EXPECT_EQ(o.report, std::to_string(c.text.size()) + ":" + c.text) << c.name;
    EXPECT_EQ(o.screen, c.screen) << c.name;
  }
}

TEST(Console, ReadLineLeavesTheRestForTheNextRead) {
  Outcome o = RunConsole("one\rX", [] {
    char buf[64];
    dos::ConsoleReadLine(buf, 63);
    return std::string(buf) + "," + std::to_string(dos::DirectConsoleInput());
  });
  EXPECT_EQ(o.report, "one,88");
}

TEST(Console, OutputIsRenderedSafely) {
  Outcome o = RunConsole("", [] {
    dos::DirectConsoleWrite("A\nB");
    dos::DisplayOutput('\n');
    dos::DirectConsoleOutput(0x1B);
    dos::DirectConsoleWrite("[31m\x9b");
    dos::DirectConsoleOutput(0xFF);
    dos::DirectConsoleWrite("\xe2\x82");  // a sequence cut in two writes
    dos::DirectConsoleWrite("\xac\x07");
    return std::string();
  });
  EXPECT_EQ(o.screen, "A\nB\r\n\u2190[31m\u00a2\u00a0\xe2\x82\xac\x07");
  Outcome cp = RunConsole(
      "",
      [] {
        dos::DirectConsoleWrite("\xe2\x82\xac");
        return std::string();
      },
      false, "cp437");
  EXPECT_EQ(cp.screen, "\u0393\u00e9\u00bc");
}

TEST(Console, LargeOutputArrivesWhole) {
  Outcome o = RunConsole("", [] {
    for (int i = 0; i < 100000; ++i) dos::DirectConsoleOutput(static_cast<uint8_t>('a' + i % 26));
    return std::string();
  });
  ASSERT_EQ(o.screen.size(), 100000u);
  EXPECT_EQ(o.screen.substr(0, 3), "abc");
  EXPECT_EQ(o.screen.substr(99999), std::string(1, 'a' + 99999 % 26));
}

}  // namespace
