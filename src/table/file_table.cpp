#include "table/file_table.h"

#include <cstring>

#include "dialogue/console_dialogue.h"
#include "platform/attributes.h"
#include "platform/directories.h"
#include "platform/find.h"
#include "platform/name_view.h"
#include "table/screen_lines.h"
#include "table/sort_order.h"
#include "table/tags.h"

namespace fw {

FileEntry g_file_table[kMaxFiles];
int g_file_count = 0;
int g_file_pointer = 0;
std::string g_current_dir;
std::string g_file_mask = "*.*";
std::string g_search_pattern;

void DirectoryRead() {
  g_file_count = 0;
  g_file_pointer = 0;
  ConsoleOut("\nPlease wait. . . reading in directory. . .");
  for (FileEntry& e : g_file_table) e = FileEntry{};

  // A critical error inside the search leaves the entries stored so far, unsorted,
  // with their count: the count is raised as each record is complete.
  dos::FindState found;
  int rc = 0;
  {
    // A re-read shows the directory as it is now, also one that another
    // program replaced since the last read.
    dos::FreshLook fresh;
    rc = dos::FindFirst(g_search_pattern, dos::kAttrEvery, found);
  }
  while (rc == 0 && g_file_count < kMaxFiles) {
    if (!(found.attr & dos::kAttrLabel)) {
      FileEntry& e = g_file_table[g_file_count];
      e.attr = found.attr;
      e.time = found.time;
      e.date = found.date;
      e.size = found.size;
      std::memcpy(e.name, found.name, sizeof e.name);
      e.name[sizeof e.name - 1] = '\0';
      e.mark = ' ';
      ++g_file_count;
    }
    rc = dos::FindNext(found);
  }

  ConsoleOut("sorting files. . .");
  SortFileTable();
  ConsoleOut("\n");
}

void ReRead() {
  const int drive = dos::GetCurrentDisk();
  std::string path;
  if (dos::GetCurrentDirectory(0, path) != 0) path.clear();
  for (char& c : path)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  g_current_dir = std::string(1, static_cast<char>('A' + drive)) + ":\\";
  // The platform gives the path without its leading backslash; a stray one would
  // double the root's.
  g_current_dir += path[0] == '\\' ? path.substr(1) : path;

  g_tag_total = 0;
  g_search_pattern = g_file_mask;
  DirectoryRead();
  ShowStatusHeader();
  g_file_pointer = 0;
}

void DiskChangeRecovery() {
  ShowMessage("You have changed diskettes.. Re-reading directory..");
  ReRead();
}

void StepBack() {
  if (g_file_pointer <= 0)
    g_file_pointer = g_file_count - 1;
  else
    --g_file_pointer;
}

void StepForward() {
  if (g_file_pointer >= g_file_count - 1)
    g_file_pointer = 0;
  else
    ++g_file_pointer;
}

std::string PathIn(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (path.empty() || path.back() != '\\') path += '\\';
  return path.append(name);
}

std::string PathInCurrentDir(const char* name) { return PathIn(g_current_dir, name); }

}  // namespace fw
