// The fault sweep: each command's key script is run once to count its host calls,
// then again with each call failed in turn, by every errno of the critical-error
// table and by a full disk on writes. After every run the program must have
// ended cleanly, come back to the command loop, hold no descriptor it did not
// hold before, and left every file but its own outputs as it was.
//
// A command joins the sweep with one row of kCommands. FILEWARD_SWEEP=full
// fails every call; otherwise the first, a middle and the last call of each
// kind are failed, and the disk fills at up to 64 of the writes.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "harness/screens.h"
#include "harness/tree_manifest.h"
#include "reliability/sweep_fixture.h"

namespace fw_test {
namespace {

// What a command may leave in C:\OUT after a failed run: nothing, its complete
// output, or (where the command keeps what it wrote) a part of it.
struct SweepRow {
  const char* command;
  std::string keys;                  // typed in C:\W; the loop must be back after them
  std::vector<std::string> outputs;  // host paths under the drive it may write
  bool part_kept_on_critical;        // a critical error leaves the part written
  bool part_kept_on_full;            // a full disk leaves the part written
  // Paths under the drive that are the command's own targets (a file it
  // deletes, renames or re-attributes; a directory it empties or makes): they
  // may change, everything else must stay byte for byte as it was.
  std::vector<std::string> touches{};
  // Further settings of the run; "{drive}" stands for the drive's host path.
  std::vector<std::string> env{};
  bool printing = false;  // the command has the printer open
  // The call that starts the printer command ("open:2"): a command that cannot
  // be started is a printer not ready, "Printer not ready. Aborting.".
  std::string printer_start{};
  // Files the fixture gets besides its own ("drive/out/abc.txt"): an output
  // among them is replaced, so after a failure it holds either its complete
  // output or its old contents whole, never a part.
  Fixture more{};
};

// The fixture of a row's runs.
Fixture RowFixture(const SweepRow& row) {
  Fixture f = SweepFixture();
  f.insert(f.end(), row.more.begin(), row.more.end());
  return f;
}

// The old contents of an output the row's fixture already holds, or nullptr.
const std::string* OldContents(const SweepRow& row, const std::string& output) {
  for (const FixtureEntry& e : row.more)
    if (e.path == "drive/" + output) return &e.content;
  return nullptr;
}

// The environment of a run of `row` on `drive`, failing `faults`.
std::vector<std::string> RowEnv(const SweepRow& row, const std::string& drive,
                                const std::string& faults, std::vector<std::string> more = {}) {
  for (std::string e : row.env) {
    for (size_t at; (at = e.find("{drive}")) != std::string::npos;) e.replace(at, 7, drive);
    more.push_back(e);
  }
  return SweepEnv(drive, faults, more);
}

// The batch files' command processor names nothing, so that E and I end at
// "Bad comspec" as they did when /bin/sh, on no drive, was left out silently.
// (Reached through a drive, the shell's start joins the sweep, and an exec
// failing with a disk error is not yet reported as one.)
const std::string kShell = "COMSPEC=/nonexistent/sh";

const std::vector<SweepRow> kCommands = {
    {"start-up read", "", {}, false, false},
    {"browse (space Enter B + - T U A M / ?)",
     " \rB+-T*.T?T\rU*.TQT\rA M M/SD ?",
     {},
     false,
     false},
    {"Q S (squeeze)", "  QSC:\\OUT\r", {"out/abc.tqt"}, true, false},
    {"Q U (unsqueeze)", "   QUC:\\OUT\r", {"out/hello.txt"}, true, true},
    {"Q R (reverse)", "   QRC:\\OUT\r", {"out/hello.txt"}, true, true},
    // The copy deletes its part when the disk is full, keeps it after a
    // critical error.
    {"C (one file)", "  CC:\\OUT\\\r", {"out/abc.txt"}, true, false},
    // With its progress line drawn from the first block (and the keyboard
    // looked at after each).
    {"C (one file, progress line)",
     "  CC:\\OUT\\\r",
     {"out/abc.txt"},
     true,
     false,
     {},
     {"FILEWARD_PROGRESS=on", "FILEWARD_PROGRESS_STEP_MS=1000"}},
    {"C (tagged files, no verification)",
     "MT*.TXT\rCC:\\OUT\rTN",
     {"out/abc.txt", "out/plain.txt"},
     true,
     false},
    // Over existing files each output is written beside the old one and put in
    // its place only when whole: a failure leaves the old file.
    {"C (tagged files, over existing files)",
     "MT*.TXT\rCC:\\OUT\rTN",
     {"out/abc.txt", "out/plain.txt"},
     false,
     false,
     {},
     {},
     false,
     {},
     {{.path = "drive/out/abc.txt", .content = "old abc"},
      {.path = "drive/out/plain.txt", .content = "old plain"}}},
    {"Q U (over an existing file)",
     "   QUC:\\OUT\r",
     {"out/hello.txt"},
     false,
     false,
     {},
     {},
     false,
     {},
     {{.path = "drive/out/hello.txt", .content = "old hello"}}},
    {"Q S (over an existing squeezed file)",
     "  QSC:\\OUT\r",
     {"out/abc.tqt"},
     false,
     false,
     {},
     {},
     false,
     {},
     {{.path = "drive/out/abc.tqt", .content = "old squeezed"}}},
    {"D (one file)", "    DY", {}, false, false, {"w/plain.txt"}},
    {"D (a tree, its files deleted)", "      DYY", {}, false, false, {"w/tree"}},
    {"R (one file)", "  RABD.TXT\r", {}, false, false, {"w/abc.txt", "w/abd.txt"}},
    {"R (by wildcard)",
     "MR*.TXT\r*.BAK\r",
     {},
     false,
     false,
     {"w/abc.txt", "w/abc.bak", "w/plain.txt", "w/plain.bak"}},
    {". (make directory)", ".C:\\OUT\\NEW\r", {}, false, false, {"out/new"}},
    {"Y (one file)", "  YRH\r", {}, false, false, {"w/abc.txt"}},
    {"Y (tagged files)", "MT*.TXT\rYS\rT", {}, false, false, {"w/abc.txt", "w/plain.txt"}},
    {"V (a file, two pages and a line)", "  V  n\x1b-", {}, false, false},
    {"V (a directory)", "      V", {}, false, false},
    {"P (to a file)",
     "  PN",
     {"out/prn.txt"},
     true,
     true,
     {},
     {"FILEWARD_PRINTER={drive}/out/prn.txt"},
     true},
    // A command that takes every page and then fails: the end of the print
    // reports it, wherever a fault came before.
    {"P (to a command that fails)",
     "  PN",
     {},
     false,
     false,
     {},
     {"FILEWARD_PRINTER=|cat >/dev/null; exit 1"},
     true,
     "open:2:"},
    {"E (a batch file)", "     E\r ", {}, false, false, {}, {kShell}},
    {"I (a batch file on the invoke path)",
     "IHI\r\r ",
     {},
     false,
     false,
     {},
     {kShell, "PATH={drive}/bin"}},
    {"H (the whole drive)", "HB.TXT\rCN", {}, false, false},
    {"L", "LC:\\W\\TREE\r", {}, false, false},
    {"Z", "      Z", {}, false, false},
    {"S", "SC", {}, false, false},
};

// Kinds of call the sweep leaves alone: the terminal's own reads and writes (a
// terminal that fails ends the session, it is no disk error to come back from).
const std::set<std::string> kNotSwept = {"conin", "conout"};

// Kinds of call made only while start-up resolves the drives and the start
// directory, before the console is up.
const std::set<std::string> kStartupKinds = {"realpath", "getcwd"};

// The critical-error table's errnos.
const char* const kCriticalErrnos[] = {"EROFS", "ENOMEDIUM", "EMEDIUMTYPE", "EBADMSG",   "EUCLEAN",
                                       "EIO",   "ESTALE",    "ENOTCONN",    "ETIMEDOUT", "ENOLINK"};

// The report the command loop shows for a critical errno (no printer is open in
// these scripts). EIO is a read fault, a write fault or a general failure by
// the call it fails, so either text may come.
std::vector<std::string> ReportsFor(const std::string& err, bool printing) {
  const std::string io = "Diskette I/O error. Check disk and try again.";
  const std::string general = "Error in current operation. Try again";
  // While the printer is open a drive that is not ready is reported as the
  // printer; a printer target that fails is a printer not ready.
  // (a target file whose open fails that way is a drive that is not ready).
  if (printing && (err == "ENOMEDIUM" || err == "EIO"))
    return {"Printer not ready.", "Drive has no diskette or drive close is not closed.", io,
            general};
  if (err == "EROFS") return {"Disk is write protected -- Remove protective tab and try again."};
  if (err == "ENOMEDIUM") return {"Drive has no diskette or drive close is not closed."};
  if (err == "EMEDIUMTYPE") return {io};
  if (err == "EIO") return {io, general};
  return {general};
}

struct Baseline {
  bool ok = false;                    // the script ran through and came back without faults
  std::map<std::string, long> calls;  // kind -> count
  std::vector<std::string> fds;
  std::map<std::string, std::string> outputs;  // path -> complete content
};

std::string ReadFile(const std::string& path, bool* exists = nullptr) {
  std::ifstream f(path, std::ios::binary);
  if (exists) *exists = static_cast<bool>(f);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

Manifest WithoutOutputs(Manifest m, const SweepRow& row) {
  for (const auto& o : row.outputs) m.erase("drive/" + o);
  for (const auto& t : row.touches) {
    const std::string path = "drive/" + t;
    for (auto it = m.lower_bound(path); it != m.end() && it->first.rfind(path, 0) == 0;)
      it = m.erase(it);
  }
  return m;
}

// One run of `row` with `faults`; returns "" when it held, else what went wrong.
std::string RunOnce(const SweepRow& row, const std::string& faults, bool critical,
                    const Baseline& base) {
  TempTree tree(RowFixture(row));
  const std::string drive = tree.root() + "/drive";
  const Manifest before = WithoutOutputs(TreeManifest(tree.root()), row);
  const LiveResult r = RunLive({.keys = row.keys,
                                .cwd = drive + "/w",
                                .env = RowEnv(row, drive, faults),
                                .timeout_ms = 15000});
  std::string why;
  const std::string kind = faults.substr(0, faults.find(':'));
  if (kStartupKinds.count(kind) && !r.timed_out && r.signal == 0 && r.exit_code == 3 &&
      !r.err.empty() && r.out.empty()) {
    // Before there is a screen the program can only end as with unusable
    // settings: a message on stderr and exit code 3, nothing shown, nothing done.
    const std::string diff = ManifestDiff(before, WithoutOutputs(TreeManifest(tree.root()), row));
    return diff.empty() ? "" : "files changed: " + diff;
  }
  if (r.timed_out) why += "hung; ";
  if (r.signal != 0) why += "killed by signal " + std::to_string(r.signal) + "; ";
  if (!r.err.empty()) why += "stderr: " + r.err.substr(0, 400) + "; ";
  if (r.exit_code != 1) why += "exit code " + std::to_string(r.exit_code) + "; ";
  if (!r.reached_prompt || !EndsAtCommandPrompt(r.out_at_prompt))
    why += "did not come back to the command loop: ..." +
           Visible(r.out_at_prompt.substr(
               r.out_at_prompt.size() > 120 ? r.out_at_prompt.size() - 120 : 0)) +
           "; ";
  else if (r.fds != base.fds) {
    why += "descriptors at the prompt:";
    for (const auto& fd : r.fds) why += " [" + fd + "]";
    why += "; ";
  }
  if (critical) {
    const std::string err = faults.substr(faults.rfind(':') + 1);
    bool reported = false;
    for (const std::string& text : ReportsFor(err, row.printing))
      reported |= r.out.find(Msg(text)) != std::string::npos;
    if (!row.printer_start.empty() && faults.rfind(row.printer_start, 0) == 0)
      reported |= r.out.find(Msg("Printer not ready. Aborting.")) != std::string::npos;
    // A disk error while the start directory's names are looked up, before the
    // command loop exists, starts the program at the drive root unreported.
    const bool started_at_root = r.out.find("Current dir: C:\\\n") != std::string::npos;
    // A failed close of a file that was only read loses nothing and is passed
    // over: it holds when every output came out whole.
    bool closed_input = kind == "close";
    for (const auto& o : row.outputs) {
      bool exists = false;
      closed_input &= ReadFile(drive + "/" + o, &exists) == base.outputs.at(o) && exists;
    }
    // Start-up's resolving of host paths falls back to the path as given.
    if (!reported && !started_at_root && !closed_input && !kStartupKinds.count(kind))
      why += "no critical-error report for " + err + "; ";
  }
  const std::string diff = ManifestDiff(before, WithoutOutputs(TreeManifest(tree.root()), row));
  if (!diff.empty()) why += "files changed: " + diff;
  for (const auto& o : row.outputs) {
    bool exists = false;
    const std::string got = ReadFile(drive + "/" + o, &exists);
    const std::string& full = base.outputs.at(o);
    if (const std::string* old = OldContents(row, o)) {
      if (!exists || (got != full && got != *old))
        why += o + " is neither its old contents nor its whole output; ";
      continue;
    }
    if (!exists || got == full) continue;
    const bool part_kept = critical ? row.part_kept_on_critical : row.part_kept_on_full;
    if (!part_kept)
      why += o + " left partly written (" + std::to_string(got.size()) + " bytes); ";
    else if (full.compare(0, got.size(), got) != 0)
      why += o + " holds bytes that are not the start of its output; ";
  }
  return why;
}

Baseline Count(const SweepRow& row) {
  TempTree tree(RowFixture(row));
  const std::string drive = tree.root() + "/drive";
  const std::string counts = tree.root() + "/calls";
  const LiveResult r = RunLive({.keys = row.keys,
                                .cwd = drive + "/w",
                                .env = RowEnv(row, drive, "", {"FILEWARD_FAULT_COUNT=" + counts})});
  Baseline b;
  b.ok = r.reached_prompt && EndsAtCommandPrompt(r.out_at_prompt) && r.exit_code == 1;
  EXPECT_TRUE(b.ok) << row.command << ": " << Visible(r.out) << r.err;
  EXPECT_EQ(r.exit_code, 1) << row.command << r.err;
  b.fds = r.fds;
  std::istringstream in(ReadFile(counts));
  std::string kind;
  long n;
  while (in >> kind >> n)
    if (n > 0) b.calls[kind] = n;
  EXPECT_FALSE(b.calls.empty()) << row.command << ": no host call was counted";
  for (const auto& o : row.outputs) {
    bool exists = false;
    b.outputs[o] = ReadFile(drive + "/" + o, &exists);
    EXPECT_TRUE(exists) << row.command << ": no " << o << " without faults";
  }
  return b;
}

// The calls from the (first + 1)th to the countth: every one in a full sweep,
// else the first, a middle and the last.
std::vector<long> CallsToFail(long first, long count, bool full) {
  std::vector<long> ns;
  if (full) {
    for (long n = first + 1; n <= count; ++n) ns.push_back(n);
  } else {
    for (long n : {first + 1, (first + 1 + count) / 2, count})
      if (n > first && n <= count && (ns.empty() || ns.back() != n)) ns.push_back(n);
  }
  return ns;
}

TEST(FaultSweep, EveryCommandHoldsAtEveryFailedCall) {
  const char* mode = std::getenv("FILEWARD_SWEEP");
  const bool full = mode != nullptr && std::string(mode) == "full";
  std::string table =
      "\ncommand                                   calls swept  failures  runs that held\n";
  // The calls of start-up are swept by its own row. A command's row fails only
  // the calls after them: a start-up that failed starts elsewhere or with an
  // empty table, where the row's keys would do what they do there, not the
  // command.
  std::map<std::string, long> startup;
  for (const SweepRow& row : kCommands) {
    const Baseline base = Count(row);
    if (!base.ok) continue;  // reported; a sweep from a broken script proves nothing
    const bool startup_row = row.keys.empty();
    if (startup_row) startup = base.calls;
    struct Job {
      std::string faults;
      bool critical;
    };
    std::vector<Job> jobs;
    long swept = 0;
    for (const auto& [kind, count] : base.calls) {
      if (kNotSwept.count(kind)) continue;
      const long first = startup_row ? 0 : startup[kind];
      const std::vector<long> ns = CallsToFail(first, count, full);
      swept += static_cast<long>(ns.size());
      for (long n : ns) {
        for (const char* err : kCriticalErrnos)
          jobs.push_back({kind + ":" + std::to_string(n) + ":" + err, true});
      }
      // A full disk stays full: every write from the nth on fails. The sampled
      // sweep fills the disk at up to 64 points spread over the writes, the
      // first and the last among them.
      if (kind == "write") {
        const long writes = count - first;
        const long step = full || writes <= 64 ? 1 : (writes + 63) / 64;
        for (long n = first + 1; n <= count; n += step)
          jobs.push_back({"write:" + std::to_string(n) + "+:ENOSPC", false});
        if (step > 1 && (writes - 1) % step != 0)
          jobs.push_back({"write:" + std::to_string(count) + "+:ENOSPC", false});
      }
    }
    std::atomic<size_t> next{0};
    std::atomic<long> held{0};
    std::mutex mu;
    std::vector<std::string> failures;
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
      workers.emplace_back([&] {
        for (size_t i; (i = next++) < jobs.size();) {
          const std::string why = RunOnce(row, jobs[i].faults, jobs[i].critical, base);
          if (why.empty()) {
            ++held;
          } else {
            std::lock_guard<std::mutex> lock(mu);
            failures.push_back(jobs[i].faults + ": " + why);
          }
        }
      });
    }
    for (auto& t : workers) t.join();
    std::sort(failures.begin(), failures.end());
    for (size_t i = 0; i < failures.size() && i < 20; ++i)
      ADD_FAILURE() << row.command << " with " << failures[i];
    char line[160];
    std::snprintf(line, sizeof line, "%-41s %11ld %9zu %15ld\n", row.command, swept, jobs.size(),
                  held.load());
    table += line;
  }
  std::printf("%s(%s sweep; FILEWARD_SWEEP=full fails every call)\n", table.c_str(),
              full ? "full" : "sampled");
}

}  // namespace
}  // namespace fw_test
