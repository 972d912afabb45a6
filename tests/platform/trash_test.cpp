// The trash service: what an info file says, the names entries get in a trash,
// which trash of a top directory may be used, and what a failed move leaves.
#include "platform/trash.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/fault_injection.h"

namespace fw_test {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty directory under /tmp, in which both kinds of trash are made. The
// helpers take paths relative to root_. The members are public because the setup functions of a
// table below reach them through a plain Trash&, which protected access would not allow from a
// test's derived class.
class Trash : public ::testing::Test {
 public:
  void SetUp() override {
    char tmpl[] = "/tmp/fw-trash-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    dos::ClearFaults();
    // The deletion date is written in local time, so the zone is fixed for every test. This also
    // undoes the zone that the info file test leaves set.
    setenv("TZ", "UTC", 1);
    tzset();
  }
  // Also called in the middle of a test, followed by SetUp, to start a table's next case on an
  // empty directory.
  void TearDown() override {
    dos::ClearFaults();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string Host(const std::string& rel) const { return root_ + "/" + rel; }
  // The parent directory must exist already: a stream that cannot open its file writes nothing and
  // reports nothing.
  void Touch(const std::string& rel, const std::string& content = "") const {
    std::ofstream(Host(rel), std::ios::binary) << content;
  }
  // A missing file reads as "", just like an empty one, so tests that care about the difference
  // give the file some content or ask Exists.
  std::string Read(const std::string& rel) const {
    std::ifstream in(Host(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // lstat does not follow links, so a link counts as existing even when its target does not.
  bool Exists(const std::string& rel) const {
    struct stat st;
    return ::lstat(Host(rel).c_str(), &st) == 0;
  }
  // The mask keeps the sticky and set-id bits beside the permissions, so a comparison with 0700
  // also shows that none of those is set. A missing entry gives 0.
  unsigned Mode(const std::string& rel) const {
    struct stat st;
    if (::lstat(Host(rel).c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
  }
  // The names directly in the directory, without their contents. A directory that cannot be opened
  // gives an empty set as well.
  std::set<std::string> List(const std::string& rel) const {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Host(rel), ec)) names.insert(e.path().filename());
    return names;
  }
  // The caller closes the descriptor. It is -1 when the path is missing or is not a directory.
  int OpenDir(const std::string& rel) const {
    return ::open(Host(rel).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  // Moves `name` of the directory `dir` into the home trash at xdg/Trash (and
  // nowhere else: a test never reaches the trash of the host's own disk).
  dos::Trashed ToHomeTrash(const std::string& dir, const std::string& name,
                           std::string* as = nullptr) const {
    const int fd = OpenDir(dir);
    struct stat st;
    dos::TrashCan can;
    dos::Trashed r = dos::Trashed::kNoTrash;
    // The device passed is that of the directory the entry lies in, since a home trash serves one
    // file system only. If the directory did not open, fstat fails on -1 and the answer stays
    // kNoTrash.
    if (::fstat(fd, &st) == 0 && dos::OpenHomeTrash(Host("xdg/Trash"), st.st_dev, can)) {
      r = dos::MoveIntoTrash(can, fd, name, Host(dir + "/" + name), as);
    }
    ::close(fd);
    return r;
  }
  // Opens the trash of the scratch directory as if it were the top directory
  // of a file system, and moves `dir/name` into it.
  bool ToTopTrash(const std::string& dir, const std::string& name, std::string* as = nullptr) {
    const int top = OpenDir("");
    dos::TrashCan can;
    const bool opened = dos::OpenTopTrash(top, root_, ::geteuid(), can);
    ::close(top);
    // False means either that no trash could be opened or, below, that the move did not succeed.
    // The top descriptor is already closed by now, so can has to work without it.
    if (!opened) return false;
    const int fd = OpenDir(dir);
    const dos::Trashed r = dos::MoveIntoTrash(can, fd, name, Host(dir + "/" + name), as);
    ::close(fd);
    return r == dos::Trashed::kMoved;
  }
  std::string Uid() const { return std::to_string(::geteuid()); }

  std::string root_;
};

constexpr int64_t kWhen = 1709618828;  // 2024-03-05 06:07:08 UTC

TEST_F(Trash, InfoFileNamesThePathEncodedAndTheLocalTime) {
  struct Case {
    const char* path;
    const char* encoded;
  };
  // Letters, digits, slashes and the signs - _ . ~ stay as they are; the other bytes become a
  // percent sign and two upper-case hex digits. The encoding goes byte by byte, so an accented e,
  // C3 A9 in UTF-8, gives %C3%A9. An unencoded line break would split the Path entry over two
  // lines.
  const Case cases[] = {
      {"/home/ann/report.txt", "/home/ann/report.txt"},
      {"/home/ann/my report (final).txt", "/home/ann/my%20report%20%28final%29.txt"},
      {"/srv/r\xC3\xA9sum\xC3\xA9.txt", "/srv/r%C3%A9sum%C3%A9.txt"},
      {"/a/100%#?&=+;,.txt", "/a/100%25%23%3F%26%3D%2B%3B%2C.txt"},
      {"/a/line\nbreak\x01-_.~", "/a/line%0Abreak%01-_.~"},
      {"sub/deep/x.txt", "sub/deep/x.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(dos::TrashInfoText(c.path, kWhen), std::string("[Trash Info]\nPath=") + c.encoded +
                                                     "\nDeletionDate=2024-03-05T06:07:08\n");
  }
  // In a POSIX zone string the sign counts westward, so CET-1 is one hour ahead of UTC and
  // 06:07:08 becomes 07:07:08.
  setenv("TZ", "CET-1", 1);
  tzset();
  EXPECT_EQ(dos::TrashInfoText("/x", kWhen),
            "[Trash Info]\nPath=/x\nDeletionDate=2024-03-05T07:07:08\n");
}

TEST_F(Trash, TheHomeTrashIsMadeAndTakesFilesAndTrees) {
  ASSERT_TRUE(fs::create_directories(Host("w/sub/deep")));
  Touch("w/a b.txt", "aa");
  Touch("w/sub/deep/x.txt", "x");
  std::string as;
  ASSERT_EQ(ToHomeTrash("w", "a b.txt", &as), dos::Trashed::kMoved);
  EXPECT_EQ(as, "a b.txt");
  // A directory moves as one entry: the tree keeps its shape under files and gets a single info
  // file.
  ASSERT_EQ(ToHomeTrash("w", "sub", &as), dos::Trashed::kMoved);
  EXPECT_EQ(as, "sub");
  EXPECT_EQ(List("w"), std::set<std::string>{});
  EXPECT_EQ(Read("xdg/Trash/files/a b.txt"), "aa");
  EXPECT_EQ(Read("xdg/Trash/files/sub/deep/x.txt"), "x");
  // The deletion date is the moment of the move, so only the text before it is compared.
  const std::string info = Read("xdg/Trash/info/a b.txt.trashinfo");
  EXPECT_EQ(info.substr(0, info.find("DeletionDate=")),
            "[Trash Info]\nPath=" + Host("w/a%20b.txt") + "\n");
  // 18 is the length of "[Trash Info]", the line break and "Path=": 12 + 1 + 5.
  EXPECT_EQ(Read("xdg/Trash/info/sub.trashinfo").substr(0, 18 + Host("w/sub").size()),
            "[Trash Info]\nPath=" + Host("w/sub"));
  // None of these existed before the first move, so the missing parent xdg is made with the same
  // private mode as the trash itself.
  for (const char* made : {"xdg", "xdg/Trash", "xdg/Trash/files", "xdg/Trash/info"}) {
    EXPECT_EQ(Mode(made), 0700u) << made;
  }
  EXPECT_EQ(Mode("xdg/Trash/info/sub.trashinfo"), 0600u);
}

// A name is free only if neither files nor info holds it. Here report is taken in files and
// report.2 in info, so the first file becomes report.3 and the next report.4. The cases build on
// each other and must keep their order.
TEST_F(Trash, ANameTakenInTheTrashGetsTheNextNumber) {
  ASSERT_TRUE(fs::create_directories(Host("w")));
  ASSERT_TRUE(fs::create_directories(Host("xdg/Trash/files/report")));  // left without its info
  ASSERT_TRUE(fs::create_directories(Host("xdg/Trash/info")));
  Touch("xdg/Trash/info/report.2.trashinfo", "[Trash Info]\n");  // an info without its entry
  // A file name may have 255 bytes on the usual Linux file systems and ".trashinfo" takes 10,
  // which leaves 245 for the entry. The number counts too: the second long name keeps 243 letters
  // and adds ".2".
  const std::string long_name(250, 'n');
  const std::string utf8_name = std::string(243, 'u') + "\xC3\xA9\xC3\xA9.txt";
  struct Case {
    std::string name;
    std::string trashed_as;
  };
  const std::vector<Case> cases = {
      {"report", "report.3"},
      {"report", "report.4"},
      {long_name, std::string(245, 'n')},
      {long_name, std::string(243, 'n') + ".2"},
      // Cut before a two-byte character that would not fit whole.
      {utf8_name, std::string(243, 'u') + "\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trashed_as);
    // The content is the name expected in the trash, so reading it back proves that this file, and
    // not one from an earlier case, lies there. The file is made anew each time because the move
    // before took it away.
    Touch("w/" + c.name, c.trashed_as);
    std::string as;
    ASSERT_EQ(ToHomeTrash("w", c.name, &as), dos::Trashed::kMoved);
    EXPECT_EQ(as, c.trashed_as);
    EXPECT_EQ(Read("xdg/Trash/files/" + as), c.trashed_as);
    EXPECT_TRUE(Exists("xdg/Trash/info/" + as + ".trashinfo"));
  }
  // The info file without an entry must not be overwritten, although nothing in files goes with
  // it.
  EXPECT_EQ(Read("xdg/Trash/info/report.2.trashinfo"), "[Trash Info]\n");
}

// Each case prepares a top directory, moves w/sub/f.txt and looks at which trash took it. An unfit
// .Trash only leads on to .Trash-$uid, while an unfit .Trash-$uid means that there is no trash at
// all.
TEST_F(Trash, TheRulesOfATopDirectorysTrash) {
  const std::string uid = Uid();
  struct Case {
    const char* what;
    std::function<void(Trash&)> setup;
    const char* used;  // the trash directory taken, or "" for none
  };
  const std::vector<Case> cases = {
      {"nothing there: .Trash-$uid is made 0700", [](Trash&) {}, ".Trash-$uid"},
      {"a sticky .Trash: its $uid directory is made",
       [](Trash& t) {
         ASSERT_EQ(::mkdir(t.Host(".Trash").c_str(), 0777), 0);
         // mkdir narrows its mode by the umask, so chmod sets the sticky bit and the full
         // permissions exactly.
         ASSERT_EQ(::chmod(t.Host(".Trash").c_str(), 01777), 0);
       },
       ".Trash/$uid"},
      {".Trash without the sticky bit is passed over",
       [](Trash& t) { ASSERT_EQ(::mkdir(t.Host(".Trash").c_str(), 0777), 0); }, ".Trash-$uid"},
      {".Trash a link to a sticky directory is passed over",
       [](Trash& t) {
         ASSERT_EQ(::mkdir(t.Host("elsewhere").c_str(), 0777), 0);
         ASSERT_EQ(::chmod(t.Host("elsewhere").c_str(), 01777), 0);
         // The target is sticky and would do as a .Trash by itself, so the link is the only reason
         // to pass it over.
         ASSERT_EQ(::symlink("elsewhere", t.Host(".Trash").c_str()), 0);
       },
       ".Trash-$uid"},
      {"an existing .Trash-$uid of the user's, 0700, is used",
       [uid](Trash& t) { ASSERT_EQ(::mkdir(t.Host(".Trash-" + uid).c_str(), 0700), 0); },
       ".Trash-$uid"},
      {".Trash-$uid a link to a directory is refused",
       [uid](Trash& t) {
         ASSERT_EQ(::mkdir(t.Host("mine").c_str(), 0700), 0);
         ASSERT_EQ(::symlink("mine", t.Host(".Trash-" + uid).c_str()), 0);
       },
       ""},
      {".Trash-$uid open to others (0755) is refused",
       [uid](Trash& t) {
         ASSERT_EQ(::mkdir(t.Host(".Trash-" + uid).c_str(), 0700), 0);
         ASSERT_EQ(::chmod(t.Host(".Trash-" + uid).c_str(), 0755), 0);
       },
       ""},
      {".Trash-$uid a file is refused", [uid](Trash& t) { t.Touch(".Trash-" + uid, "x"); }, ""},
      {".Trash-$uid/files a link is refused",
       [uid](Trash& t) {
         ASSERT_EQ(::mkdir(t.Host(".Trash-" + uid).c_str(), 0700), 0);
         ASSERT_EQ(::mkdir(t.Host("other").c_str(), 0700), 0);
         // The target resolves from inside .Trash-$uid and so names the directory other beside it.
         // A move that followed the link would leave other/f.txt, which the loop looks for.
         ASSERT_EQ(::symlink("../other", t.Host(".Trash-" + uid + "/files").c_str()), 0);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ASSERT_TRUE(fs::create_directories(Host("w/sub")));
    Touch("w/sub/f.txt", "f");
    // An ASSERT that fails in a setup function returns from that function only; the case then
    // still runs on a half-prepared directory.
    c.setup(*this);
    std::string as;
    const bool moved = ToTopTrash("w/sub", "f.txt", &as);
    // The table writes $uid literally, and the real number is put in here. An empty result stands
    // for a refusal.
    const std::string used = std::string(c.used) == ".Trash/$uid"   ? ".Trash/" + uid
                             : std::string(c.used) == ".Trash-$uid" ? ".Trash-" + uid
                                                                    : "";
    EXPECT_EQ(moved, !used.empty());
    // After a refusal the file must still be in its place, with nothing written through the link.
    if (used.empty()) {
      EXPECT_EQ(Read("w/sub/f.txt"), "f");
      EXPECT_FALSE(Exists("other/f.txt"));
      continue;
    }
    EXPECT_EQ(Mode(used), 0700u);
    EXPECT_EQ(Read(used + "/files/f.txt"), "f");
    // The path is relative to the top directory.
    EXPECT_EQ(Read(used + "/info/f.txt.trashinfo").substr(0, 30),
              "[Trash Info]\nPath=w/sub/f.txt\n");
  }
}

TEST_F(Trash, ATopDirectoryTrashOfAnotherUserIsRefused) {
  // Only root may give a directory away, and the test needs directories whose owner differs from
  // the effective user.
  if (::geteuid() != 0) GTEST_SKIP() << "giving a directory to another user needs root";
  ASSERT_TRUE(fs::create_directories(Host("w")));
  Touch("w/f.txt", "f");
  // What another user made under the name the current user's trash would have.
  ASSERT_EQ(::mkdir(Host(".Trash-" + Uid()).c_str(), 0700), 0);
  // The id only has to differ from root's. Root can write here whoever the owner is, so the
  // refusal cannot come from a failed write but has to come from a look at the owner.
  ASSERT_EQ(::chown(Host(".Trash-" + Uid()).c_str(), 4242, 4242), 0);
  // A sticky .Trash whose $uid directory is another's.
  ASSERT_EQ(::mkdir(Host(".Trash").c_str(), 0777), 0);
  ASSERT_EQ(::chmod(Host(".Trash").c_str(), 01777), 0);
  ASSERT_EQ(::mkdir(Host(".Trash/" + Uid()).c_str(), 0700), 0);
  ASSERT_EQ(::chown(Host(".Trash/" + Uid()).c_str(), 4242, 4242), 0);
  // Both candidates, .Trash/$uid and .Trash-$uid, have the right mode and the wrong owner, so
  // neither may be used. The empty lists below show that not even files or info was made in them.
  EXPECT_FALSE(ToTopTrash("w", "f.txt"));
  EXPECT_EQ(Read("w/f.txt"), "f");
  EXPECT_EQ(List(".Trash-" + Uid()), std::set<std::string>{});
  EXPECT_EQ(List(".Trash/" + Uid()), std::set<std::string>{});
}

TEST_F(Trash, AFailedMoveLeavesNoInfoFile) {
  ASSERT_TRUE(fs::create_directories(Host("w")));
  Touch("w/f.txt", "f");
  Touch("w/g.txt", "g");
  // The trash is made first, so that the faults fall on the move.
  ASSERT_EQ(ToHomeTrash("w", "g.txt"), dos::Trashed::kMoved);
  struct Case {
    dos::HostCall call;
    int err;
    dos::Trashed result;
  };
  // A rename that is denied gives kRefused. A rename across file systems, or a failure to create,
  // write or close, gives kNoTrash.
  const Case cases[] = {
      {dos::HostCall::kRename, EACCES, dos::Trashed::kRefused},
      {dos::HostCall::kRename, EXDEV, dos::Trashed::kNoTrash},
      {dos::HostCall::kWrite, ENOSPC, dos::Trashed::kNoTrash},
      {dos::HostCall::kClose, EIO, dos::Trashed::kNoTrash},
      {dos::HostCall::kCreate, EACCES, dos::Trashed::kNoTrash},
  };
  // Straight into the home trash: a move that fails here goes nowhere else.
  dos::TrashCan can;
  struct stat st;
  ASSERT_EQ(::stat(Host("w").c_str(), &st), 0);
  // The trash is opened once, before any fault is set, so the first call that each fault counts
  // belongs to the move.
  ASSERT_TRUE(dos::OpenHomeTrash(Host("xdg/Trash"), st.st_dev, can));
  const int dir = OpenDir("w");
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.call));
    dos::ClearFaults();
    dos::SetFault(c.call, 1, c.err);
    EXPECT_EQ(dos::MoveIntoTrash(can, dir, "f.txt", Host("w/f.txt")), c.result);
    dos::ClearFaults();
    // Every case uses the same f.txt, so each failed move has to leave it whole for the next one.
    EXPECT_EQ(Read("w/f.txt"), "f");
    // Comparing the whole set shows two things: no info file for f.txt is left behind, and the one
    // for g.txt is untouched.
    EXPECT_EQ(List("xdg/Trash/info"), std::set<std::string>{"g.txt.trashinfo"});
    EXPECT_EQ(List("xdg/Trash/files"), std::set<std::string>{"g.txt"});
  }
  ::close(dir);
}

TEST_F(Trash, TheHomeTrashServesOnlyItsOwnFileSystem) {
  ASSERT_TRUE(fs::create_directories(Host("w")));
  struct stat st;
  ASSERT_EQ(::stat(Host("w").c_str(), &st), 0);
  dos::TrashCan can;
  // One more than the real device number is enough for a mismatch. The refusal must come before
  // any directory is made, as the next check shows.
  EXPECT_FALSE(dos::OpenHomeTrash(Host("xdg/Trash"), st.st_dev + 1, can));
  EXPECT_FALSE(Exists("xdg"));  // nothing made for a file system it does not serve
  EXPECT_TRUE(dos::OpenHomeTrash(Host("xdg/Trash"), st.st_dev, can));
  EXPECT_TRUE(can.ok());
  EXPECT_TRUE(can.home);
}

TEST_F(Trash, TheHomeTrashPathFollowsTheBaseDirectorySettings) {
  struct Case {
    const char* xdg;   // nullptr: unset
    const char* home;  // nullptr: unset
    const char* path;
  };
  // XDG_DATA_HOME counts only when it is an absolute path; empty or relative, it is treated as
  // unset and HOME is used. Without an absolute HOME either, the path is empty, meaning no home
  // trash.
  const Case cases[] = {
      {"/data", "/home/ann", "/data/Trash"},
      {nullptr, "/home/ann", "/home/ann/.local/share/Trash"},
      {"relative/data", "/home/ann", "/home/ann/.local/share/Trash"},
      {"", "/home/ann", "/home/ann/.local/share/Trash"},
      {nullptr, nullptr, ""},
      {nullptr, "relative", ""},
  };
  const char* old_xdg = std::getenv("XDG_DATA_HOME");
  const char* old_home = std::getenv("HOME");
  // The values are copied because setenv may invalidate what getenv returned. Afterwards the old
  // pointers serve only to tell a variable that was unset from one that was empty.
  const std::string saved_xdg = old_xdg ? old_xdg : "", saved_home = old_home ? old_home : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    if (c.xdg)
      setenv("XDG_DATA_HOME", c.xdg, 1);
    else
      unsetenv("XDG_DATA_HOME");
    if (c.home)
      setenv("HOME", c.home, 1);
    else
      unsetenv("HOME");
    // An EXPECT lets the loop go on after a mismatch; an ASSERT would leave the test before the
    // environment is restored.
    EXPECT_EQ(dos::HomeTrashPath(), c.path);
  }
  if (old_xdg)
    setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  if (old_home)
    setenv("HOME", saved_home.c_str(), 1);
  else
    unsetenv("HOME");
}

TEST_F(Trash, TheTopDirectoryIsTheMountPointAbove) {
  ASSERT_TRUE(fs::create_directories(Host("a/b")));
  const int fd = OpenDir("a/b");
  int top = -1;
  std::string top_path;
  // Whether this finds /, /tmp or something else depends on the host's mounts, so the checks
  // compare properties instead of a fixed path. The caller owns the descriptor returned in top.
  ASSERT_TRUE(dos::FindTopDirectory(fd, Host("a/b"), top, top_path));
  ::close(fd);
  struct stat by_fd, by_path, here;
  ASSERT_EQ(::fstat(top, &by_fd), 0);
  ::close(top);
  ASSERT_EQ(::stat(top_path.c_str(), &by_path), 0);
  ASSERT_EQ(::stat(Host("a/b").c_str(), &here), 0);
  // The descriptor and the path returned must name the same directory, on the device of the
  // starting one.
  EXPECT_EQ(by_fd.st_ino, by_path.st_ino);
  EXPECT_EQ(by_fd.st_dev, here.st_dev);
  // rfind at position 0 tests for a prefix. The added slash keeps /tm from passing as a parent of
  // /tmp/x; the root already ends in one.
  EXPECT_EQ(Host("a/b").rfind(top_path == "/" ? "/" : top_path + "/", 0), 0u) << top_path;
}

TEST_F(Trash, TheSettingIsOnOrUnset) {
  struct Case {
    const char* value;
    bool accepted;
    bool on;
  };
  // The value must match exactly, in lower case and without blanks. Unset is accepted and means
  // off, whereas an empty value is an error.
  const Case cases[] = {{nullptr, true, false}, {"on", true, true}, {"off", true, false},
                        {"ON", false, false},   {"", false, false}, {"1", false, false},
                        {"on ", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    // Starting from off shows that a rejected value does not switch the trash on.
    dos::SetTrashEnabled(false);
    std::string error;
    EXPECT_EQ(dos::ReadTrashSetting(c.value, error), c.accepted);
    EXPECT_EQ(dos::TrashEnabled(), c.on);
    if (!c.accepted) {
      EXPECT_EQ(error.rfind("FILEWARD_TRASH: ", 0), 0u) << error;
    }
  }
  // The switch outlives the test, so it is left off for those that follow.
  dos::SetTrashEnabled(false);
}

}  // namespace
}  // namespace fw_test
