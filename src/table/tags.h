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

}  // namespace fw
