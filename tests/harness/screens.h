#pragma once
// The fixed texts that begin or recur in almost every transcript, exactly as the
// program writes them (a carriage return after every line feed). Inline, so that
// tests may build their own constants from them during static initialisation.

#include <cstdint>
#include <string>

namespace fw_test {

/// The banner alone (also the start of the help screen).
inline const std::string kBanner =
    "\n\r\n\rFILEWARD 2.00  (c) The FILEWARD developers, released 2026-12-20\n\r"
    "     Faults and wishes: the FILEWARD issue tracker\n\r"
    "     Please give the version and the keys that led there\n\r"
    "     Free to use, copy and pass on\n\r";

/// Banner and "? -- HELP": what start-up writes before the first read.
inline const std::string kStartupScreen = kBanner + "? -- HELP\n\r\n\r";

/// The eleven lines of the help screen, after its blank line.
inline const std::string kHelpLines =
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

/// What the directory read writes: the wait text, the sorting text, a line break.
inline const std::string kReadingDirectory =
    "\n\rPlease wait. . . reading in directory. . .sorting files. . .\n\r";

/// What an entry line shows for the fixtures' default time, 1990-06-15 10:07.
inline const std::string kDate = "Jun 15,1990 10:07a";

/// The rest of an entry line (date, time, attributes, size) for a fixture file
/// of `size` bytes with the attribute text `attr`, and for a fixture directory.
std::string Rest(int size, const char* attr = "ARC");
inline const std::string kDirRest = kDate + " [DIR] (     0)";

/// The status header for `dir` with the disk figures and file count.
std::string StatusHeader(const std::string& dir, uint64_t size, uint64_t free, int count);

/// Start-up screen, the directory read and the status header.
std::string StartOf(const std::string& dir, uint64_t size, uint64_t free, int count);

/// The text as the console writes it: "\n" becomes "\n\r".
std::string AsWritten(const std::string& text);

/// An entry line as written: number left in 4, drive, name left in 12, the rest
/// (date, time, attributes, size), the mode letter, the tag mark and ": ".
std::string Line(int number, const std::string& name, const std::string& rest, char mode = 'S',
                 char mark = ' ', char drive = 'C');

/// The message form as written: a blank line, the text, the bell, a blank line.
std::string Msg(const std::string& text);

/// The selection prompt for an operation name, as written, without the answer.
std::string SelectionPrompt(const std::string& operation);

}  // namespace fw_test
