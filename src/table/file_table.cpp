#include "table/file_table.h"

#include <algorithm>
#include <cstring>

#include "dialogue/console_dialogue.h"
#include "platform/attributes.h"
#include "platform/directories.h"
#include "platform/find.h"
#include "platform/name_view.h"
#include "table/screen_lines.h"
#include "table/sort_order.h"

namespace fw {

void FileTable::StepBack() {
  if (pointer_ <= 0)
    pointer_ = count_ - 1;
  else
    --pointer_;
}

void FileTable::StepForward() {
  if (pointer_ >= count_ - 1)
    pointer_ = 0;
  else
    ++pointer_;
}

void FileTable::MoveBy(int n) {
  if (count_ == 0) return;
  const long to = static_cast<long>(pointer_) + n;
  pointer_ = to < 0 ? 0 : to >= count_ ? count_ - 1 : static_cast<int>(to);
}

void FileTable::MoveToFirst() {
  if (count_ > 0) pointer_ = 0;
}

void FileTable::MoveToLast() {
  if (count_ > 0) pointer_ = count_ - 1;
}

void FileTable::Clear() {
  count_ = 0;
  pointer_ = 0;
  left_out_ = 0;
  long_arena_.clear();
  long_offsets_.clear();
  for (FileEntry& e : entries_) e = FileEntry{};
}

bool FileTable::Append(const FileEntry& e, std::string_view long_name) {
  if (full()) return false;
  FileEntry& stored = entries_[static_cast<size_t>(count_)];
  stored = e;
  stored.long_name = 0;
  if (!long_name.empty()) {
    long_offsets_.push_back(static_cast<uint32_t>(long_arena_.size()));
    long_arena_.append(long_name);
    long_arena_.push_back('\0');
    stored.long_name = static_cast<uint16_t>(long_offsets_.size());
  }
  ++count_;
  return true;
}

std::string_view FileTable::long_name(const FileEntry& e) const {
  if (e.long_name == 0 || e.long_name > long_offsets_.size()) return {};
  return long_arena_.c_str() + long_offsets_[e.long_name - 1u];
}

int FileTable::Drop(Mark mark) {
  FileEntry* kept =
      std::remove_if(begin(), end(), [mark](const FileEntry& e) { return e.mark == mark; });
  const int dropped = static_cast<int>(end() - kept);
  count_ -= dropped;
  return dropped;
}

std::string FileTable::PathInCurrentDir(std::string_view name) const {
  return PathIn(current_dir_, name);
}

void DirectoryRead(const std::string& pattern, const SortOrder& order, FileTable& table) {
  table.Clear();
  ConsoleOut("\nPlease wait. . . reading in directory. . .");

  // A critical error inside the search leaves the entries stored so far, unsorted,
  // with their count: the count is raised as each record is complete.
  dos::FindState found;
  int rc = 0;
  {
    // A re-read shows the directory as it is now, also one that another
    // program replaced since the last read.
    dos::FreshLook fresh;
    // Every entry up to a full table is taken, and one more that tells it was
    // full (and the volume label, which is not).
    found.look_ahead = static_cast<size_t>(kMaxFiles - table.count()) + 2;
    rc = dos::FindFirst(pattern, dos::kAttrEvery, found);
  }
  while (rc == 0 && !table.full()) {
    if (!(found.attr & dos::kAttrLabel)) {
      FileEntry e;
      e.attr = found.attr;
      e.time = found.time;
      e.date = found.date;
      e.size = found.size;
      std::memcpy(e.name, found.name, sizeof e.name);
      e.name[sizeof e.name - 1] = '\0';
      table.Append(e, table.keeps_long_names() ? dos::FoundLongName(found) : std::string());
    }
    rc = dos::FindNext(found);
  }
  // What a full table leaves out is counted, not read: no entry after the one
  // found last is looked at.
  if (rc == 0 && table.keeps_long_names()) table.set_left_out(1 + dos::CountLeftToFind(found));

  ConsoleOut("sorting files. . .");
  SortFileTable(table, order);
  ConsoleOut("\n");
}

void ReRead(FileTable& table, const SortOrder& order) {
  const int drive = dos::GetCurrentDisk();
  std::string path;
  if (dos::GetCurrentDirectory(0, path) != 0) path.clear();
  for (char& c : path)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  std::string dir = std::string(1, static_cast<char>('A' + drive)) + ":\\";
  // The platform gives the path without its leading backslash; a stray one would
  // double the root's.
  dir += path[0] == '\\' ? path.substr(1) : path;
  table.set_current_dir(std::move(dir));

  table.set_tag_total(0);
  DirectoryRead(table.file_mask(), order, table);
  ShowStatusHeader(table);
  table.set_pointer(0);
}

void DiskChangeRecovery(FileTable& table, const SortOrder& order) {
  ShowMessage("You have changed diskettes.. Re-reading directory..");
  ReRead(table, order);
}

std::string PathIn(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (path.empty() || path.back() != '\\') path += '\\';
  return path.append(name);
}

}  // namespace fw
