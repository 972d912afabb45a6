#pragma once
// Checks of host entries after a run: whether an entry is a file or a
// directory, its content, its user.DOSATTRIB value, its owner write permission
// and its modification time. For rows whose commands change names, directories
// and attributes rather than file contents.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <optional>
#include <string>
#include <vector>

#include "harness/transcript.h"
#include "harness/transcript_rows.h"

namespace fw_test {

/// What a host entry must be after the run. Fields left at their defaults are
/// not looked at.
struct EntryCheck {
  enum Kind { kAbsent, kFile, kDirectory };
  std::string path;  // relative to the tree root
  Kind kind = kFile;
  std::optional<std::string> content{};     // files: the bytes
  std::optional<std::string> dos_attrib{};  // user.DOSATTRIB as text without the NUL; "" for none
  std::optional<bool> owner_write{};        // the owner write permission bit
  std::optional<std::string> mtime{};       // "YYYY-MM-DD HH:MM:SS" UTC
};

/// user.DOSATTRIB of the host entry without its NUL, "" when it has none.
inline std::string HostDosAttrib(const std::string& host_path) {
  char buf[64] = {};
  const ssize_t n = ::getxattr(host_path.c_str(), "user.DOSATTRIB", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string s(buf, static_cast<size_t>(n));
  if (!s.empty() && s.back() == '\0') s.pop_back();
  return s;
}

inline void CheckEntries(const TempTree& tree, const std::vector<EntryCheck>& checks) {
  for (const EntryCheck& c : checks) {
    SCOPED_TRACE(c.path);
    const std::string host = tree.root() + "/" + c.path;
    struct stat st;
    const bool exists = ::lstat(host.c_str(), &st) == 0;
    if (c.kind == EntryCheck::kAbsent) {
      EXPECT_FALSE(exists);
      continue;
    }
    ASSERT_TRUE(exists);
    EXPECT_EQ(S_ISDIR(st.st_mode), c.kind == EntryCheck::kDirectory);
    if (c.content) {
      EXPECT_EQ(HostFile(tree, c.path).value_or("<unreadable>"), *c.content);
    }
    if (c.dos_attrib) {
      EXPECT_EQ(HostDosAttrib(host), *c.dos_attrib);
    }
    if (c.owner_write) {
      EXPECT_EQ((st.st_mode & S_IWUSR) != 0, *c.owner_write);
    }
    if (c.mtime) {
      EXPECT_EQ(static_cast<int64_t>(st.st_mtime), UtcSeconds(*c.mtime));
    }
  }
}

/// A transcript row with checks of host entries.
struct CheckedRow {
  Row row;
  std::vector<EntryCheck> entries{};
};

inline void RunCheckedRows(const std::vector<CheckedRow>& rows) {
  for (const CheckedRow& r : rows) {
    SCOPED_TRACE(r.row.name);
    TempTree tree(r.row.fixture);
    const RunResult result = RunFileward(tree, r.row.run);
    EXPECT_FALSE(result.timed_out);
    EXPECT_TRUE(SameOutput(r.row.expected, result.out)) << "stderr: " << result.err;
    EXPECT_EQ(result.exit_code, r.row.exit_code);
    for (const FileCheck& check : r.row.files) {
      const auto got = HostFile(tree, check.path);
      EXPECT_EQ(got.has_value(), check.content.has_value()) << check.path;
      if (got && check.content) {
        EXPECT_TRUE(*got == *check.content) << check.path;
      }
    }
    CheckEntries(tree, r.entries);
  }
}

}  // namespace fw_test
