#pragma once
// The directory listing of V and W on a directory entry: the names of one
// directory, six to a line, read into a table of the listing's own.

#include <string>

#include "dialogue/run_settings.h"

namespace fw {

/// Lists every entry of the directory `path` (a DOS path such as "C:",
/// "C:\SUB"), sorted in `order`, pausing after every 138 names; a waiting ESC
/// ends the list. The run's FileTable is not touched. A directory that cannot be
/// read lists no names. With `names` kLong, each row is followed by the long
/// names of its entries (ShowLongNameLines).
void DirectoryListing(std::string path, const SortOrder& order,
                      NameDisplay names = NameDisplay::kDos);

}  // namespace fw
