// A real full disk: C:\OUT is a small tmpfs mounted in a private mount
// namespace, filled beforehand to leave a chosen amount of room, so that Q
// squeeze and Q unsqueeze run out of space at several points of their output.
// A run that can have no private mount namespace fails and says why.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "harness/file_checks.h"
#include "harness/mount_namespace.h"
#include "harness/screens.h"
#include "harness/tree_manifest.h"
#include "reliability/sweep_fixture.h"

namespace fw_test {
namespace {

constexpr size_t kDiskSize = 96 * 1024;

// Mounts a tmpfs of kDiskSize bytes (and the tmpfs `more` options) on `dir` in
// a mount namespace of this test process alone (inside a user namespace for a
// user other than root). "" when it is mounted, else why not.
std::string MountSmallDisk(const std::string& dir, const std::string& more = "") {
  if (!EnterPrivateMountNamespace()) return MountNamespaceProblem();
  const std::string options = "size=" + std::to_string(kDiskSize) + ",mode=0755" + more;
  if (::mount("fileward-test", dir.c_str(), "tmpfs", 0, options.c_str()) != 0)
    return std::string("mount tmpfs: ") + std::strerror(errno);
  return "";
}

// Fills the disk until `room` bytes (rounded to pages) are left.
void LeaveRoom(const std::string& dir, size_t room) {
  std::ofstream f(dir + "/filler", std::ios::binary);
  const std::string page(4096, 'f');
  for (size_t used = 0; used + room + page.size() <= kDiskSize; used += page.size()) f << page;
}

// Text that squeezes to about half its size: a little over 100,000 bytes.
std::string BigText() {
  std::string t;
  uint32_t seed = 7;
  while (t.size() < 100000) {
    seed = seed * 1103515245u + 12345u;
    t += "word" + std::to_string(seed >> 20) + ((seed >> 8) % 9 == 0 ? "\n" : " ");
  }
  return t;
}

// What an older file of the output's name holds.
const std::string kOlder = "an older file, kept whole\n";

TEST(FullDisk, QSqueezeUnsqueezeAndCopyFillASmallDisk) {
  const std::string text = BigText();
  // The squeezed form of the text, made by the program itself.
  std::string squeezed;
  {
    TempTree t({{.path = "big.txt", .content = text}});
    const LiveResult r =
        RunLive({.args = {"--squeeze", t.root() + "/big.txt"}, .env = SweepEnv(t.root())});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::ifstream f(t.root() + "/big.tqt", std::ios::binary);
    squeezed.assign(std::istreambuf_iterator<char>(f), {});
  }
  ASSERT_GT(squeezed.size(), 40000u);
  ASSERT_LT(squeezed.size(), kDiskSize - 8192);

  TempTree tree({{.path = "drive/"},
                 {.path = "drive/w/"},
                 {.path = "drive/w/big.txt", .content = text},
                 {.path = "drive/w/big.tqt", .content = squeezed},
                 {.path = "drive/out/"},
                 {.path = "outside/keep.txt", .content = "outside"}});
  const std::string drive = tree.root() + "/drive";
  const std::string out = drive + "/out";
  const std::string why = MountSmallDisk(out);
  ASSERT_EQ(why, "") << "cannot test a real full disk: " << why;
  struct Unmount {
    std::string dir;
    ~Unmount() { ::umount2(dir.c_str(), MNT_DETACH); }
  } unmount{out};

  // The copy deletes its part on a full disk, as the squeezer does; the
  // unsqueezer keeps what it wrote.
  const FullDiskCase cases[] = {
      {"Q S", "   QSC:\\OUT\r", "big.tqt", "Create or write error. Cannot squeeze file.", false},
      {"Q U", "  QUC:\\OUT\r", "big.txt", "Disk is Full.", true},
      {"C", "   CC:\\OUT\\\r", "big.txt", "Disk is full...", false},
  };
  const std::string* complete_of[] = {&squeezed, &text, &text};
  int index = 0;
  for (const FullDiskCase& c : cases) {
    const std::string& complete = *complete_of[index++];
    // No room at all, a few pages, and room for all but the last block or so;
    // each into an empty directory and over an older file of the output's name,
    // which is replaced only by a whole output and otherwise stays.
    for (const bool older : {false, true})
      for (size_t room : {size_t{0}, size_t{8192}, size_t{20480}, complete.size() - 6000}) {
        if (room > kDiskSize - 4096) continue;
        SCOPED_TRACE(std::string(c.what) + ", room " + std::to_string(room) +
                     (older ? ", over an older file" : ""));
        std::filesystem::remove(out + "/" + c.output);
        std::filesystem::remove(out + "/filler");
        if (older) std::ofstream(out + "/" + c.output, std::ios::binary) << kOlder;
        LeaveRoom(out, room);
        Manifest before = TreeManifest(tree.root());
        before.erase("drive/out/" + std::string(c.output));
        // C asks before it copies over a file.
        const std::string keys = c.keys + (older && std::string(c.what) == "C" ? "Y" : "");
        const LiveResult r = RunLive({.keys = keys, .cwd = drive + "/w", .env = SweepEnv(drive)});
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_TRUE(r.reached_prompt && EndsAtCommandPrompt(r.out_at_prompt)) << Visible(r.out);
        EXPECT_EQ(r.fds, (std::vector<std::string>{"0 -> pipe", "1 -> pipe", "2 -> pipe"}));
        const std::string msg = Msg(c.message);
        const size_t at = r.out.find(msg);
        EXPECT_NE(at, std::string::npos) << Visible(r.out);
        if (at != std::string::npos) {
          EXPECT_EQ(r.out.find(msg, at + 1), std::string::npos) << "the message comes once";
        }
        Manifest after = TreeManifest(tree.root());
        after.erase("drive/out/" + std::string(c.output));
        // The filler's directory entry and sizes are the same; nothing else moved.
        EXPECT_EQ(ManifestDiff(before, after), "");
        CheckOutputLeftByAFullDisk(out + "/" + c.output,
                                   older ? std::optional<std::string>(kOlder) : std::nullopt,
                                   c.part_kept, complete);
      }
  }
}

// "." on a disk whose entries are used up: a small tmpfs with few inodes, all
// taken by files. The directory is not made and the refusal is shown once;
// with one entry free it is made.
TEST(FullDisk, MakeDirectoryOnADiskWithoutRoomForAnEntry) {
  TempTree tree({{.path = "drive/"}, {.path = "drive/w/"}, {.path = "drive/out/"}});
  const std::string drive = tree.root() + "/drive";
  const std::string out = drive + "/out";
  const std::string why = MountSmallDisk(out, ",nr_inodes=16");
  ASSERT_EQ(why, "") << "cannot test a real full disk: " << why;
  struct Unmount {
    std::string dir;
    ~Unmount() { ::umount2(dir.c_str(), MNT_DETACH); }
  } unmount{out};
  std::vector<std::string> fillers;
  for (int i = 0;; ++i) {
    const std::string path = out + "/f" + std::to_string(i);
    std::ofstream f(path);
    if (!f) break;
    fillers.push_back(path);
    ASSERT_LT(i, 100) << "the inode limit does not hold";
  }
  ASSERT_FALSE(fillers.empty());
  const std::string keys = ".C:\\OUT\\NEW\r";
  {
    const Manifest before = TreeManifest(tree.root());
    const LiveResult r = RunLive({.keys = keys, .cwd = drive + "/w", .env = SweepEnv(drive)});
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.reached_prompt && EndsAtCommandPrompt(r.out_at_prompt)) << Visible(r.out);
    EXPECT_EQ(r.fds, (std::vector<std::string>{"0 -> pipe", "1 -> pipe", "2 -> pipe"}));
    // Any refusal but a missing path is shown as an existing directory.
    const std::string msg = Msg("Directory already exists.");
    const size_t at = r.out.find(msg);
    EXPECT_NE(at, std::string::npos) << Visible(r.out);
    if (at != std::string::npos) {
      EXPECT_EQ(r.out.find(msg, at + 1), std::string::npos) << "the message comes once";
    }
    EXPECT_EQ(r.out.find("Directory created."), std::string::npos);
    EXPECT_EQ(ManifestDiff(before, TreeManifest(tree.root())), "");
  }
  std::filesystem::remove(fillers.back());
  {
    const LiveResult r = RunLive({.keys = keys, .cwd = drive + "/w", .env = SweepEnv(drive)});
    EXPECT_NE(r.out.find("Directory created."), std::string::npos) << Visible(r.out);
    EXPECT_TRUE(std::filesystem::is_directory(out + "/new"));
  }
}

}  // namespace
}  // namespace fw_test
