#pragma once
// Tag marks, the tag total and the file-set mode.

#include <cstdint>

namespace fw {

/// 'S' SINGLE-FILE or 'M' MULTI-FILE.
extern char g_file_set_mode;

/// Sum of the sizes of entries marked 'T' or 'A' (64-bit, signed).
extern int64_t g_tag_total;

/// "\n\n%s tagged or untagged files (T/U)? ", one key echoed and "\n".
/// Returns 'T', ' ' (untagged), or 0 when the user gave neither answer.
int SelectionPrompt(const char* operation);

/// Sets the mark of the entry at the file pointer to 'T' ('T' or '+') or ' ' (' '
/// or '-'), keeping the tag total, and prints " (Tag file=%7lld)" with the new
/// total. Entries marked 'A', directories, and entries that already hold the mark
/// are left alone and nothing is printed. With `show`, the entry line (with the
/// mark from before) is printed first.
void SetMark(char new_mark, bool show);

/// The T, U, + and - keys: + and - mark the entry at the pointer and step on; T
/// and U ask a wildcard and mark every matching entry, showing each change.
void TagCommand(int key);

/// The A key: every entry marked 'A' becomes 'T' and is shown with "  Retagging!!".
void RetagCommand(int key);

/// The M key: switches between SINGLE-FILE and MULTI-FILE and says which.
void ModeCommand(int key);

}  // namespace fw
