#pragma once
// The FileTable: the program's picture of one directory, and the operations that
// fill it (directory read, re-read, disk-change recovery) and move its pointer.

#include <cstdint>
#include <string>
#include <string_view>

namespace fw {

/// One directory entry. Sizes are 64-bit so that large files show their true size.
struct FileEntry {
  uint8_t attr = 0;    // DOS attribute bits (dos::Attr)
  uint16_t time = 0;   // DOS time word
  uint16_t date = 0;   // DOS date word
  uint64_t size = 0;   // bytes
  char name[13] = {};  // DOS name, NUL-terminated
  char mark = ' ';     // ' ', 'T', 'A' or 'D'
};

constexpr int kMaxFiles = 1024;

extern FileEntry g_file_table[kMaxFiles];
extern int g_file_count;    // 0..1024
extern int g_file_pointer;  // index of the current entry (-1 after delete emptied it)

/// "C:\" at a root, "C:\WORK\OLD" below it; any depth.
extern std::string g_current_dir;

/// The wildcard the re-read searches with ("*.*" unless a mask was given).
extern std::string g_file_mask;

/// The pattern the directory read hands to find first.
extern std::string g_search_pattern;

/// Fills the table from g_search_pattern and sorts it (prints the wait texts).
void DirectoryRead();

/// Rebuilds g_current_dir, clears the tag total, reads the table with the file
/// mask, shows the status header and puts the pointer on the first entry.
void ReRead();

/// "You have changed diskettes.. Re-reading directory.." as a message, then ReRead.
void DiskChangeRecovery();

void StepBack();
void StepForward();

/// `dir` joined with `name` by a backslash (none added after a root).
std::string PathIn(std::string_view dir, std::string_view name);

/// g_current_dir joined with `name` as PathIn joins them.
std::string PathInCurrentDir(const char* name);

}  // namespace fw
