// A listing whose entries are looked at ahead (on several threads for a big
// directory) answers every find, raises every failure at the same entry, and
// counts the same calls as one look per find.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "fs_fixture.h"
#include "platform/attributes.h"
#include "platform/critical_error.h"
#include "platform/fault_injection.h"
#include "platform/find.h"

namespace {

using fw_test::ScratchDrive;

struct Outcome {
  std::vector<std::string> names;  // with attribute, size and date, in the order found
  int critical = -1;               // the critical error that ended it, or -1
  long stats = 0;                  // calls counted once the search has ended
  long xattrs = 0;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  os << o.names.size() << " found";
  if (!o.names.empty()) os << " (last " << o.names.back() << ")";
  return os << ", critical " << o.critical << ", " << o.stats << " stats, " << o.xattrs
            << " xattrs";
}

class LooksAhead : public ScratchDrive {
 protected:
  // Finds up to `take` entries of `pattern` as the directory read does (with
  // look_ahead) or one look per find (without), calling `between` after each.
  Outcome Search(const std::string& pattern, size_t take, bool ahead, const char* faults,
                 const std::function<void(size_t)>& between = {}) {
    Outcome run;
    EXPECT_TRUE(dos::ParseFaults(faults)) << faults;
    dos::StartCountingCalls();
    try {
      dos::FindState fs;
      fs.look_ahead = ahead ? take + 1 : 0;
      for (int r = dos::FindFirst(pattern, dos::kAttrEvery, fs); r == 0 && run.names.size() < take;
           r = dos::FindNext(fs)) {
        run.names.push_back(std::string(fs.name) + " " + std::to_string(fs.attr) + " " +
                            std::to_string(fs.size) + " " + std::to_string(fs.date));
        if (between) between(run.names.size());
      }
    } catch (const dos::CriticalError& e) {
      run.critical = e.code;
    }
    run.stats = dos::CountedCalls(dos::HostCall::kStat);
    run.xattrs = dos::CountedCalls(dos::HostCall::kXattr);
    dos::ClearFaults();
    return run;
  }
};

TEST_F(LooksAhead, EveryFindAndEveryFailureAsOneLookAtATime) {
  MakeDir("big");
  for (int i = 0; i < 1500; ++i) Touch("big/f" + std::to_string(i) + ".txt");
  Touch("big/g5.txt", "five!");
  ASSERT_EQ(dos::SetFileAttributes("D:\\BIG\\F7.TXT", dos::kAttrHidden | dos::kAttrArchive), 0);
  ASSERT_EQ(dos::SetFileAttributes("D:\\BIG\\F900.TXT", dos::kAttrSystem), 0);
  MakeDir("big/sub");
  // Failures at the first look, in the middle of the first batch, in a later
  // one, and from some call on; an entry gone since the listing (ENOENT) is
  // passed over.
  const char* faults[] = {"",
                          "stat:1:EIO",
                          "xattr:1:EIO",
                          "stat:700:EIO",
                          "xattr:700:EBADMSG",
                          "stat:1200:EIO",
                          "stat:700+:EIO",
                          "xattr:30+:EIO",
                          "stat:40:ENOENT",
                          "xattr:41:ENOENT",
                          "stat:1023:ENOMEDIUM"};
  for (size_t take : {size_t{1024}, size_t{3}, size_t{1600}}) {
    for (const char* f : faults) {
      const Outcome one = Search("D:\\BIG\\*.*", take, false, f);
      const Outcome ahead = Search("D:\\BIG\\*.*", take, true, f);
      EXPECT_EQ(ahead, one) << f << " taking " << take;
    }
  }
  // What one look at a time gives, checked once against the directory itself.
  const Outcome plain = Search("D:\\BIG\\*.*", 1600, true, "");
  EXPECT_EQ(plain.names.size(), 1504u);  // ".", "..", 1,500 + G5.TXT + SUB
  EXPECT_EQ(plain.critical, -1);
  const Outcome failed = Search("D:\\BIG\\*.*", 1024, true, "stat:700:EIO");
  EXPECT_EQ(failed.critical, dos::kReadFault);
  EXPECT_EQ(failed.names.size(), 2u + 697u);  // "." and ".." are stated too
}

TEST_F(LooksAhead, AViewChangedUnderTheSearchGoesOnAsOneLookAtATime) {
  MakeDir("big");
  for (int i = 0; i < 400; ++i) Touch("big/f" + std::to_string(i) + ".txt");
  // Halfway, another program adds a file and the search's own directory is
  // read again under it (an exact find of the new name re-reads the view).
  auto change = [&](size_t found) {
    if (found != 150) return;
    Touch("big/f2000.txt");
    dos::FindState other;
    EXPECT_EQ(dos::FindFirst("D:\\BIG\\F2000.TXT", dos::kAttrEvery, other), 0);
  };
  for (const char* f : {"", "stat:300:EIO", "xattr:151+:EIO"}) {
    const Outcome one = Search("D:\\BIG\\*.*", 1024, false, f, change);
    std::remove(Host("big/f2000.txt").c_str());
    const Outcome ahead = Search("D:\\BIG\\*.*", 1024, true, f, change);
    std::remove(Host("big/f2000.txt").c_str());
    EXPECT_EQ(ahead, one) << f;
  }
}

}  // namespace
