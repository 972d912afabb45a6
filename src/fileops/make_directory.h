#pragma once
// The "." command: makes a new subdirectory (or a directory anywhere a typed
// path names). The FileTable is not changed; the new directory shows up at the
// next re-read.

namespace fw {

/// The "." key: asks "Enter name of directory to make: " (47 characters) and
/// makes the directory. "Directory created." on success; path not found gives
/// the message "Directory path is invalid. Directory not created.", every other
/// failure "Directory already exists.". An empty answer ends the command.
void MakeDirectoryCommand(int key);

}  // namespace fw
