#pragma once
// The fixed clock of test builds: FILEWARD_CLOCK="YYYY-MM-DD HH:MM:SS" (UTC)
// gives every file the program writes, every directory it makes and the
// directory that receives a new entry that modification time, so that
// transcripts can show them. Release builds compile the setting out.

#include <cstdint>

namespace dos {

/// Reads FILEWARD_CLOCK from the environment when the fault-injection seam is
/// compiled in; a clock that is not "YYYY-MM-DD HH:MM:SS" is ignored.
void LoadFixedClockFromEnvironment();

/// The fixed clock in seconds since the epoch, or -1 when no clock is set
/// (always in release builds).
int64_t FixedClock();

}  // namespace dos
