#pragma once
// File attributes. Read-only of a file is the host's owner write permission;
// hidden, system and archive (and read-only of a directory) live in the extended
// attribute user.DOSATTRIB ("0x<hex>" and a NUL). Without that attribute: files
// have archive, dot-names are hidden, nothing is system. Where the host has no
// extended attributes, values set during the run are kept in memory.

#include <cstdint>
#include <string_view>

#include "platform/dos_error.h"

namespace dos {

enum Attr : uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrLabel = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
  // Every bit: a search with this mask finds every entry (hidden and system
  // files, directories, the volume label).
  kAttrEvery = 0x3F,
};

/// 43h AL=0: 0, or 2 / 3 for a missing file / path.
int GetFileAttributes(std::string_view path, uint8_t& attr);

/// 43h AL=1: 0, or 2 / 3 / 5. A value with any bit other than read-only,
/// hidden, system and archive (a label or directory bit) is refused with 5 and
/// nothing changes; so is a path ending in "." or "..". Read-only changes the
/// write permissions of a file; on a directory it is kept in user.DOSATTRIB
/// only.
int SetFileAttributes(std::string_view path, uint8_t attr);

}  // namespace dos
