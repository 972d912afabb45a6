// P through a real print queue: a private scheduler of the host's print system
// with its own configuration in a temporary folder, a raw queue whose backend
// copies each job to a file, and lp as the print command. Where the scheduler
// cannot be started the test fails: a printer path that was never tried is not
// a printer path that works.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "transcript/view_rows.h"

namespace fw_test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kScheduler = "/usr/sbin/cupsd";

void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// A scheduler of its own: configuration, spool, logs and the socket it listens
// on all lie in one temporary folder; it is stopped and the folder removed at
// the end.
class PrivateScheduler {
 public:
  PrivateScheduler() {
    char tmpl[] = "/tmp/fileward-queue-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return;
    dir_ = tmpl;
    for (const char* sub : {"spool", "tmp", "cache", "state", "bin/backend", "log"})
      fs::create_directories(dir_ + "/" + sub);
    fs::create_directory_symlink("/usr/lib/cups/daemon", dir_ + "/bin/daemon");
    fs::create_directory_symlink("/usr/lib/cups/filter", dir_ + "/bin/filter");
    Write(dir_ + "/cupsd.conf", "Listen " + socket() +
                                    "\nLogLevel warn\nBrowsing No\nWebInterface No\n"
                                    "DefaultAuthType None\n<Location />\n  Order allow,deny\n"
                                    "  Allow all\n</Location>\n<Policy default>\n  <Limit All>\n"
                                    "    Order deny,allow\n  </Limit>\n</Policy>\n");
    Write(dir_ + "/cups-files.conf",
          "ServerRoot " + dir_ + "\nRequestRoot " + dir_ + "/spool\nTempDir " + dir_ +
              "/tmp\nCacheDir " + dir_ + "/cache\nStateDir " + dir_ + "/state\nServerBin " + dir_ +
              "/bin\nDataDir /usr/share/cups\nErrorLog " + dir_ + "/log/error_log\nAccessLog " +
              dir_ + "/log/access_log\nPageLog " + dir_ + "/log/page_log\nSandboxing Relaxed\n");
    // The backend appends the job's bytes to the file its device URI names.
    const std::string backend = dir_ + "/bin/backend/copyjob";
    Write(backend,
          "#!/bin/sh\n"
          "if [ $# -eq 0 ]; then echo 'direct copyjob \"Unknown\" \"Job copy\"'; exit 0; fi\n"
          "out=\"${DEVICE_URI#copyjob:}\"\n"
          "if [ -n \"$6\" ]; then cat \"$6\" >>\"$out\"; else cat >>\"$out\"; fi\n");
    ::chmod(backend.c_str(), 0700);  // run as the scheduler's own user
  }

  ~PrivateScheduler() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status;
      ::waitpid(pid_, &status, 0);
    }
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  PrivateScheduler(const PrivateScheduler&) = delete;
  PrivateScheduler& operator=(const PrivateScheduler&) = delete;

  /// Starts the scheduler and waits for its socket. False, with `why`, when it
  /// did not come up.
  bool Start(std::string& why) {
    if (dir_.empty()) return why = "no temporary folder", false;
    if (::access(kScheduler, X_OK) != 0)
      return why = std::string(kScheduler) + " is missing (.ci/deps installs it)", false;
    pid_ = ::fork();
    if (pid_ == 0) {
      const std::string conf = dir_ + "/cupsd.conf", files = dir_ + "/cups-files.conf";
      ::execl(kScheduler, kScheduler, "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr);
      _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    struct stat st;
    while (::stat(socket().c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) {
      int status;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return why = "the scheduler ended: " + Read(dir_ + "/log/error_log"), false;
      }
      if (std::chrono::steady_clock::now() > deadline)
        return why = "no socket after 10 s: " + Read(dir_ + "/log/error_log"), false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  /// Runs a client command of the print system against this scheduler.
  int Client(const std::string& command) const {
    return std::system(("CUPS_SERVER='" + socket() + "' " + command + " >/dev/null").c_str());
  }

  std::string socket() const { return dir_ + "/cups.sock"; }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  pid_t pid_ = -1;
};

// The job's bytes, once the backend has written as many as expected.
std::string WaitForJob(const std::string& path, size_t size) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < deadline) {
    if (fs::exists(path) && fs::file_size(path) >= size) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return Read(path);
}

TEST(PrintQueue, PrintsThroughLpToARawQueue) {
  PrivateScheduler scheduler;
  std::string why;
  ASSERT_TRUE(scheduler.Start(why)) << "the print scheduler cannot start: " << why;
  const std::string out = scheduler.dir() + "/job.bin";
  ASSERT_EQ(scheduler.Client("lpadmin -p fileward -E -v copyjob:" + out), 0);
  ASSERT_EQ(scheduler.Client("lpadmin -d fileward"), 0);

  const std::string content = "first\r\n\tindented\nAB\tCD\nsoft\x8d\nlast";
  const std::string expected = "first\r\n" + std::string(9, ' ') + "indented\r\nAB" +
                               std::string(7, ' ') + "CD\r\nsoft\r\r\nlast\f";
  const std::string line = Line(1, "F.TXT", FileRest(content.size()));
  const std::string server = "CUPS_SERVER=" + scheduler.socket();
  struct Case {
    const char* name;
    std::vector<std::string> env;
  } cases[] = {
      {"lp -d names the queue", {server, "FILEWARD_PRINTER=|lp -d fileward"}},
      {"unset, the printer is lp (on PATH) and its default queue", {server, "PATH=/usr/bin:/bin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(out);
    TempTree tree({{.path = "f.txt", .content = content}});
    const RunResult r = RunFileward(tree, {.keys = "PYX", .env = c.env});
    EXPECT_TRUE(SameOutput(StartOf("C:\\", 1000000, 250000, 1) + line + "P" +
                               "\n\r\n\rPrint file(s) in WordStar format (Y/N)? Y" + line,
                           r.out))
        << r.err;
    EXPECT_TRUE(WaitForJob(out, expected.size()) == expected) << Visible(Read(out));
  }

  // lp ends with status 1 for a queue that does not exist.
  TempTree tree({{.path = "f.txt", .content = content}});
  const RunResult r =
      RunFileward(tree, {.keys = "PNX", .env = {server, "FILEWARD_PRINTER=|lp -d no-such-queue"}});
  EXPECT_TRUE(SameOutput(StartOf("C:\\", 1000000, 250000, 1) + line + "P" +
                             "\n\r\n\rPrint file(s) in WordStar format (Y/N)? N" +
                             Msg("Printer not ready. Aborting.") + line,
                         r.out));
}

}  // namespace
}  // namespace fw_test
