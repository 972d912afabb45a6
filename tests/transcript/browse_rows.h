#pragma once
// What the transcript tests of browsing share: entry lines as written, the
// fixture of a working directory; rows are run by harness/transcript_rows.h.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/screens.h"
#include "harness/transcript.h"
#include "harness/transcript_rows.h"

namespace fw_test {

inline const Fixture kWork = {
    {.path = "work/", .mtime = "1990-06-15 10:07:00"},
    {.path = "work/command.com", .size = 1024, .mtime = "1986-03-07 12:00:00"},
    {.path = "work/hidden.sys",
     .content = "0123456789",
     .mtime = "1980-01-01 00:00:00",
     .dos_attr = 0x07,
     .read_only = true},
    {.path = "work/readme.txt", .size = 300, .mtime = "1991-01-02 09:00:00"},
    {.path = "work/sub/", .mtime = "1992-05-05 17:30:00"},
    {.path = "work/zeta.bin", .size = 2000000, .mtime = "1993-11-30 23:59:00"},
};

// The entries of kWork in name order, as their lines show them.
inline const std::string kDot = "Jun 15,1990 10:07a [DIR] (     0)";
inline const std::string kCommand = "Mar  7,1986 12:00a [ARC] (  1024)";
inline const std::string kHidden = "Jan  1,1980  0:00a [RHS] (    10)";
inline const std::string kReadme = "Jan  2,1991  9:00a [ARC] (   300)";
inline const std::string kSub = "May  5,1992  5:30p [DIR] (     0)";
inline const std::string kZeta = "Nov 30,1993 11:59p [ARC] (2000000)";

inline const std::string kWorkStart = StartOf("C:\\WORK", 1000000, 250000, 7);

}  // namespace fw_test
