#pragma once
// What the transcript tests of viewing and printing share: a one-file fixture
// with its entry line, and the viewer's fixed texts as written.

#include <cstdint>
#include <cstdio>
#include <string>

#include "harness/screens.h"
#include "harness/transcript.h"
#include "harness/transcript_rows.h"

namespace fw_test {

/// The rest of an entry line of a file of the fixture time.
inline std::string FileRest(uint64_t size) {
  char rest[64];
  std::snprintf(rest, sizeof rest, "Jun 15,1990 10:07a [ARC] (%6llu)",
                static_cast<unsigned long long>(size));
  return rest;
}

inline const std::string kViewHelp =
    Msg("Press space bar to view next page, ESC to quit, any other key for next line");
inline const std::string kEndOfFile = Msg("End of file.");
inline const std::string kDiskChanged = Msg("You have changed diskettes.. Re-reading directory..");

/// "%-13s" of a name, as the directory listing prints it.
inline std::string Column(const std::string& name) {
  std::string s = name;
  s.resize(13, ' ');
  return s;
}

}  // namespace fw_test
