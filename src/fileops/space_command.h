#pragma once
// S: the free space of a drive.

namespace fw {

/// Asks "Free space for which drive: " and echoes the key. For a letter, prints
/// " is N\n" with the drive's free bytes (64-bit; the drive's free= figure when
/// it has one, else what the host lets this user write; 0 for a letter that
/// names no drive). Any other key ends the command with nothing more.
void SpaceCommand(int key);

}  // namespace fw
