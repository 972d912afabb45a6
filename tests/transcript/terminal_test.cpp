// The real program on a real terminal: a tmux pane of fixed size, keys sent as
// a user types them, the screen read back, and the terminal settings compared
// before and after. Skipped where tmux is not installed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "transcript/browse_rows.h"

namespace fw_test {
namespace {

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class TmuxPane {
 public:
  explicit TmuxPane(const std::string& command)
      : socket_("fileward-test-" + std::to_string(::getpid())) {
    Shell(Tmux() + " new-session -d -x 100 -y 50 '" + command + "'");
  }
  ~TmuxPane() { Shell(Tmux() + " kill-server 2>/dev/null"); }
  std::string Screen() { return Shell(Tmux() + " capture-pane -p -S -200"); }
  void Send(const std::string& keys) { Shell(Tmux() + " send-keys " + keys); }
  // Waits until the screen holds `text` `times` times (or a few seconds passed).
  bool WaitFor(const std::string& text, int times = 1) {
    for (int i = 0; i < 100; ++i) {
      const std::string screen = Screen();
      int seen = 0;
      for (size_t pos = 0; (pos = screen.find(text, pos)) != std::string::npos; ++pos) ++seen;
      if (seen >= times) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string Tmux() const { return "tmux -L " + socket_; }
  std::string socket_;
};

TEST(Terminal, BrowsesInATmuxPaneAndLeavesTheTerminalAsItWas) {
  if (Shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  TempTree tree(kWork);
  TempTree state({});  // the pane's notes, kept out of the tree that is shown
  const std::string r = state.root();
  const std::string command =
      "cd " + tree.root() + "/work && stty -a > " + r +
      "/before && env -u FILEWARD_FAULTS -u FILEWARD_CHARSET TZ=UTC FILEWARD_DRIVES=C=" +
      tree.root() + ":size=1000000:free=250000 " + FILEWARD_BINARY + "; echo $? > " + r +
      "/rc; stty -a > " + r + "/after; sleep 60";
  TmuxPane pane(command);

  const std::string dot = "1    C:.            Jun 15,1990 10:07a [DIR] (     0) S  :";
  const std::string dotdot = "2    C:..           Jun 15,1990 10:07a [DIR] (     0) S  :";
  const std::string dotdot_multi = "2    C:..           Jun 15,1990 10:07a [DIR] (     0) M  :";
  ASSERT_TRUE(pane.WaitFor("1    C:.  ")) << pane.Screen();
  pane.Send("Space");
  ASSERT_TRUE(pane.WaitFor("2    C:..  ")) << pane.Screen();
  pane.Send("Down");  // 0 and 50h: two keys, neither runs anything here
  ASSERT_TRUE(pane.WaitFor("2    C:..  ", 3)) << pane.Screen();
  pane.Send("Escape");
  ASSERT_TRUE(pane.WaitFor("2    C:..  ", 4)) << pane.Screen();
  pane.Send("M");
  ASSERT_TRUE(pane.WaitFor("M MODE = MULTI-FILE")) << pane.Screen();
  pane.Send("X");
  for (int i = 0; i < 100 && ReadFile(r + "/after").empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

  // capture-pane drops the blanks at the ends of lines.
  const std::string screen = pane.Screen();
  EXPECT_NE(screen.find("Current dir: C:\\WORK"), std::string::npos) << screen;
  EXPECT_NE(screen.find(dot + "\n" + dotdot + "\n" +  // Space: echoed blank, next entry
                        dotdot + " P\n" +             // Down: 0 (a blank) and P, nothing run
                        dotdot + " \xE2\x86\x90\n" +  // Escape, echoed as its glyph
                        dotdot + " M MODE = MULTI-FILE\n" + dotdot_multi + "\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(ReadFile(r + "/rc"), "1\n");
  const std::string before = ReadFile(r + "/before");
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(before, ReadFile(r + "/after"));
}

}  // namespace
}  // namespace fw_test
