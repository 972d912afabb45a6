#pragma once
// The directory listing of V and W on a directory entry: the names of one
// directory, six to a line, read through the FileTable, which is borrowed and
// given back whole.

#include <string>

namespace fw {

/// Lists every entry of the directory `path` (a DOS path such as "C:",
/// "C:\SUB"), sorted as the table is, pausing after every 138 names; a waiting
/// ESC ends the list. The FileTable, its count, the file pointer and the search
/// pattern are as before afterwards, also when a critical error abandons the
/// listing. A directory that cannot be read lists no names.
void DirectoryListing(std::string path);

}  // namespace fw
