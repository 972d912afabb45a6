#include "harness/screens.h"

#include <cstdio>

namespace fw_test {

std::string AsWritten(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '\n') out += '\r';
  }
  return out;
}

const std::string kBanner =
    "\n\r\n\rFILEWARD 2.00  (c) The FILEWARD developers, released 2026-12-20\n\r"
    "     Faults and wishes: the FILEWARD issue tracker\n\r"
    "     Please give the version and the keys that led there\n\r"
    "     Free to use, copy and pass on\n\r";

const std::string kStartupScreen = kBanner + "? -- HELP\n\r\n\r";

const std::string kHelpLines =
    "A -- Retag files          M -- Mode change         Z -- Log to directory at\n\r"
    "B -- Backup 1 file        P -- Print file               file pointer\n\r"
    "C -- Copy files           Q -- (un)sQueeze file    . -- Make a subdirectory\n\r"
    "D -- Delete files         R -- Rename file         / -- Sort files\n\r"
    "E -- Execute file         S -- Space on disk       \\ -- List tag / untag files\n\r"
    "F -- Find file            T -- Tag files           + -- Tag file at pointer\n\r"
    "G -- Find file again      U -- Untag files         - -- Untag file at pointer\n\r"
    "H -- Hunt file (Where is) W -- View WordStar file  * -- Set path for invoke\n\r"
    "I -- Invoke a program     V -- View file           ' ',cr - Forward 1 file\n\r"
    "L -- Log to new drive/    Y -- Set attribute       ? -- HELP\n\r"
    "     directory            X -- eXit FILEWARD2\n\r";

const std::string kReadingDirectory =
    "\n\rPlease wait. . . reading in directory. . .sorting files. . .\n\r";

std::string StatusHeader(const std::string& dir, uint64_t size, uint64_t free, int count) {
  char numbers[160];
  std::snprintf(numbers, sizeof numbers,
                "Disk size: %10llu   Free Space: %10llu   Number of files: %d\n\r\n\r",
                static_cast<unsigned long long>(size), static_cast<unsigned long long>(free),
                count);
  return "\n\rCurrent dir: " + dir + "\n\r" + numbers +
         "          file          file     file  file    file  mode\n\r"
         "#         name          date     time   att    size  tag\n\r";
}

std::string StartOf(const std::string& dir, uint64_t size, uint64_t free, int count) {
  return kStartupScreen + kReadingDirectory + StatusHeader(dir, size, free, count);
}

}  // namespace fw_test
