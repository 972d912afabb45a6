#pragma once
// The fixture drive that the reliability tests run commands on, and the
// environment they run the program with.

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "harness/live_run.h"
#include "harness/transcript.h"

namespace fw_test {

/// Text of several blocks for every reader and writer (the squeezer's 10,000
/// bytes, the copy's 20,000), with runs for the run-length step.
inline const std::string& SweepText() {
  static const std::string text = [] {
    std::string t;
    for (int i = 0; t.size() < 26000; ++i)
      t += "Line " + std::to_string(i * 7919 % 1000) + " of the fixture text.      " +
           std::string(static_cast<size_t>(i % 5), '=') + "\n";
    return t;
  }();
  return text;
}

/// The sanitizer settings of the test's own environment, for the runs.
inline std::vector<std::string> SanitizerEnv() {
  std::vector<std::string> env;
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
  return env;
}

/// The environment of a run with drive C: on `drive`: TZ, the drive (no PATH: the
/// host's directories lie on no drive, and each would be noted on stderr),
/// FILEWARD_FAULTS when `faults` is not empty, then `more` (which wins over any
/// of these).
inline std::vector<std::string> SweepEnv(const std::string& drive, const std::string& faults = "",
                                         const std::vector<std::string>& more = {}) {
  std::vector<std::string> env = {"TZ=UTC", "FILEWARD_CHARSET=auto", "FILEWARD_DRIVES=C=" + drive};
  if (!faults.empty()) env.push_back("FILEWARD_FAULTS=" + faults);
  for (const auto& e : SanitizerEnv()) env.push_back(e);
  for (const std::string& m : more) {  // a setting of `more` replaces a default one
    const std::string name = m.substr(0, m.find('=') + 1);
    std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    env.push_back(m);
  }
  return env;
}

/// HELLO.TXT holding SweepText(), squeezed by the program's own command-line
/// mode (made once per test program).
inline const std::string& SqueezedHello() {
  static const std::string bytes = [] {
    TempTree t({{.path = "hello.txt", .content = SweepText()}});
    LiveResult r =
        RunLive({.args = {"--squeeze", t.root() + "/hello.txt"}, .env = SweepEnv(t.root())});
    std::ifstream f(t.root() + "/hello.tqt", std::ios::binary);
    if (r.exit_code != 0 || !f) throw std::runtime_error("cannot squeeze the fixture");
    return std::string(std::istreambuf_iterator<char>(f), {});
  }();
  return bytes;
}

/// `drive/` (mapped as C:) holds W\ABC.TXT, W\HELLO.TQT (HELLO.TXT squeezed),
/// W\PLAIN.TXT, W\RUN.BAT (a batch file that only prints), the tree W\TREE
/// (A.TXT, SUB\B.TXT), BIN\HI.BAT (a batch file for the invoke path) and an
/// empty OUT\; `outside/` lies next to the drive.
inline Fixture SweepFixture() {
  // Every directory is listed, so that each gets the fixture's old time: a
  // directory changed a moment ago is read afresh on every look (its listing
  // cannot be trusted yet), which would make the number of calls depend on the
  // time a run takes.
  return {{.path = "drive/"},
          {.path = "drive/w/"},
          {.path = "drive/w/abc.txt", .content = SweepText()},
          {.path = "drive/w/hello.tqt", .content = SqueezedHello()},
          {.path = "drive/w/plain.txt", .content = "plain"},
          {.path = "drive/w/run.bat", .content = "echo ran\n"},
          {.path = "drive/w/tree/"},
          {.path = "drive/w/tree/a.txt", .content = "in the tree"},
          {.path = "drive/w/tree/sub/"},
          {.path = "drive/w/tree/sub/b.txt", .content = SweepText().substr(0, 3000)},
          {.path = "drive/bin/"},
          {.path = "drive/bin/hi.bat", .content = "echo hi\n"},
          {.path = "drive/out/"},
          {.path = "outside/"},
          {.path = "outside/keep.txt", .content = "outside the drive"}};
}

}  // namespace fw_test
