#pragma once
// The FileTable: the program's picture of one directory, and the operations that
// fill it (directory read, re-read, disk-change recovery) and move its pointer.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogue/run_settings.h"

namespace fw {

/// The tag mark of an entry. The entry line shows kTagged as '*' and kCopied as
/// '#'.
enum class Mark : uint8_t {
  kUntagged,
  kTagged,
  kCopied,   // tagged, and already copied by a MULTI-FILE copy
  kDeleted,  // gone; dropped from the table when the delete command ends
};

/// One directory entry. Sizes are 64-bit so that large files show their true size.
struct FileEntry {
  uint8_t attr = 0;    // DOS attribute bits (dos::Attr)
  uint16_t time = 0;   // DOS time word
  uint16_t date = 0;   // DOS date word
  uint64_t size = 0;   // bytes
  char name[13] = {};  // DOS name, NUL-terminated
  Mark mark = Mark::kUntagged;
  // The host name when it says more than the DOS name and the table keeps long
  // names: 1 + its number in the table's list of them; 0 for none. It fills
  // what would be padding, so the record stays as small as it was.
  uint16_t long_name = 0;
};

constexpr int kMaxFiles = 1024;

/// The entries of one directory in the order of the sort settings, with the file
/// pointer, the directory they were read from, the mask they were read with and
/// the tag total. The command loop owns the run's table; the directory listing
/// fills one of its own.
class FileTable {
 public:
  FileTable() = default;
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  /// 0..kMaxFiles.
  int count() const { return count_; }
  bool empty() const { return count_ == 0; }
  bool full() const { return count_ == kMaxFiles; }

  /// Entry `index`, 0 <= index < count().
  FileEntry& entry(int index) { return entries_[static_cast<size_t>(index)]; }
  const FileEntry& entry(int index) const { return entries_[static_cast<size_t>(index)]; }

  /// The entries in table order.
  FileEntry* begin() { return entries_.data(); }
  FileEntry* end() { return entries_.data() + count_; }
  const FileEntry* begin() const { return entries_.data(); }
  const FileEntry* end() const { return entries_.data() + count_; }

  /// The index of the current entry (-1 after a delete emptied the table).
  int pointer() const { return pointer_; }
  void set_pointer(int index) { pointer_ = index; }

  /// The entry at the file pointer; the table must not be empty.
  FileEntry& current() { return entry(pointer_); }
  const FileEntry& current() const { return entry(pointer_); }

  /// One entry back, from the first to the last.
  void StepBack();
  /// One entry on, from the last back to the first.
  void StepForward();
  /// `n` entries on (back when `n` is negative), stopping at the last (the
  /// first) entry. Nothing on an empty table.
  void MoveBy(int n);
  /// To the first entry, or the last. Nothing on an empty table.
  void MoveToFirst();
  void MoveToLast();

  /// Clears every one of the kMaxFiles records, the long names and the count of
  /// entries left out, and sets the count and the pointer to 0.
  void Clear();

  /// Stores `e` after the last entry, with `long_name` (none when empty) as the
  /// host name it says more than its DOS name. False, with nothing stored, when
  /// the table is full.
  bool Append(const FileEntry& e, std::string_view long_name = {});

  /// Whether directory reads keep the host names that say more than their DOS
  /// names (FILEWARD_NAMES=long) and count the entries left out of a full table.
  bool keeps_long_names() const { return keep_long_names_; }
  void set_keeps_long_names(bool keep) { keep_long_names_ = keep; }

  /// The host name kept for `e`, empty when none is.
  std::string_view long_name(const FileEntry& e) const;
  /// Forgets the host name of `e` (a rename gave it a host name that is its DOS
  /// name).
  static void ForgetLongName(FileEntry& e) { e.long_name = 0; }

  /// The matching entries the last directory read found beyond the kMaxFiles it
  /// stored; counted only when the table keeps long names, else 0.
  long left_out() const { return left_out_; }
  void set_left_out(long n) { left_out_ = n; }

  /// Drops every entry marked `mark`, keeping the order of the others; returns
  /// how many were dropped. The pointer is not moved.
  int Drop(Mark mark);

  /// "C:\" at a root, "C:\WORK\OLD" below it; any depth.
  const std::string& current_dir() const { return current_dir_; }
  void set_current_dir(std::string dir) { current_dir_ = std::move(dir); }

  /// The wildcard the re-read searches with ("*.*" unless a mask was given).
  const std::string& file_mask() const { return file_mask_; }
  void set_file_mask(std::string mask) { file_mask_ = std::move(mask); }

  /// Sum of the sizes of entries marked tagged or copied (64-bit, signed).
  int64_t tag_total() const { return tag_total_; }
  void set_tag_total(int64_t total) { tag_total_ = total; }

  /// The current directory joined with `name` as PathIn joins them.
  std::string PathInCurrentDir(std::string_view name) const;

 private:
  std::array<FileEntry, kMaxFiles> entries_{};
  int count_ = 0;
  int pointer_ = 0;
  std::string current_dir_;
  std::string file_mask_ = "*.*";
  int64_t tag_total_ = 0;
  bool keep_long_names_ = false;
  long left_out_ = 0;
  // The long names, each NUL-terminated, one after the other; the entries hold
  // numbers into `long_offsets_`, so sorting moves no text.
  std::string long_arena_;
  std::vector<uint32_t> long_offsets_;
};

/// Fills `table` with the entries `pattern` finds (at most kMaxFiles, volume
/// labels left out, every mark untagged) and sorts them in `order` (prints the
/// wait texts). The pointer is put on the first entry; the directory, mask and
/// tag total are left as they are.
void DirectoryRead(const std::string& pattern, const SortOrder& order, FileTable& table);

/// Rebuilds the table's current directory from the current drive and directory,
/// clears the tag total, reads the table with its file mask, shows the status
/// header and puts the pointer on the first entry.
void ReRead(FileTable& table, const SortOrder& order);

/// "You have changed diskettes.. Re-reading directory.." as a message, then ReRead.
void DiskChangeRecovery(FileTable& table, const SortOrder& order);

/// `dir` joined with `name` by a backslash (none added after a root).
std::string PathIn(std::string_view dir, std::string_view name);

}  // namespace fw
