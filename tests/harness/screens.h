#pragma once
// The fixed texts that begin or recur in almost every transcript, exactly as the
// program writes them (a carriage return after every line feed).

#include <cstdint>
#include <string>

namespace fw_test {

/// Banner and "? -- HELP": what start-up writes before the first read.
extern const std::string kStartupScreen;

/// The banner alone (also the start of the help screen).
extern const std::string kBanner;

/// The eleven lines of the help screen, after its blank line.
extern const std::string kHelpLines;

/// "\nPlease wait. . . reading in directory. . .sorting files. . .\n" as written.
extern const std::string kReadingDirectory;

/// The status header for `dir` with the disk figures and file count.
std::string StatusHeader(const std::string& dir, uint64_t size, uint64_t free, int count);

/// Start-up screen, the directory read and the status header.
std::string StartOf(const std::string& dir, uint64_t size, uint64_t free, int count);

/// The text as the console writes it: "\n" becomes "\n\r".
std::string AsWritten(const std::string& text);

}  // namespace fw_test
