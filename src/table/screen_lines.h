#pragma once
// The four fixed displays: banner (with the start-up screen), help screen, status
// header and entry line. The Format* functions are pure and build the exact text;
// the Show* functions write it through the console dialogue.

#include <cstddef>
#include <cstdint>
#include <string>

#include "dialogue/run_settings.h"
#include "table/file_table.h"

namespace fw {

/// The banner: "\n\nFILEWARD 2.00", the maker's notice and release date on the
/// same line, then three indented contact lines.
std::string BannerText();

/// Formats the entry line of `entry` (leading "\n", ending ": ", no line break)
/// into `buf` and returns its length (or the length it would need, as snprintf).
/// `number` is the file pointer plus one, `drive` the drive letter, `mode` the
/// file-set mode (shown as its letter, S or M). Sizes are shown in full (64-bit,
/// field of 6 widening).
int FormatEntryLine(char* buf, size_t size, const FileEntry& entry, int number, char drive,
                    SetMode mode);

/// The 3-character attribute text of an entry line: "ARC" for archive alone,
/// "DIR" for a directory, else R, H, S or '.' for each of the three bits.
void FormatAttributeText(uint8_t attr, char out[4]);

/// The status header: current directory, disk size, free space, number of files
/// and the two heading lines (64-bit figures, field of 10 widening).
std::string FormatStatusHeader(const std::string& current_dir, uint64_t total_bytes,
                               uint64_t free_bytes, int file_count);

/// The line after the status header of a table that left out `left_out`
/// matching entries ("76 more files left out: the table holds 1024.\n").
std::string LeftOutLine(long left_out);

/// Under a row of a name list (the \ list, the directory listing), one line for
/// each entry of the row that has a long name: "\n    ", the DOS name left in
/// 12, a blank and the long name (cut to the width). `row` holds the entries'
/// indices, `count` of them; entries without a long name show nothing.
void ShowLongNameLines(const FileTable& table, const int* row, int count);

/// The banner followed by "? -- HELP\n\n" (shown once by start-up).
void ShowStartupScreen();

/// The banner alone (also shown by Z before it logs to a directory).
void ShowBanner();

/// The banner, the eleven help lines and the status header (the '?' key).
void ShowHelpScreen(const FileTable& table);

/// Asks the platform for the free space of the drive of the table's current
/// directory (0 and 0 for a drive it refuses) and shows the status header,
/// followed by LeftOutLine when the table left entries out.
void ShowStatusHeader(const FileTable& table);

/// The entry line of the entry at the file pointer, or "\nNo files." when the
/// table is empty. An entry with a long name shows it before the closing ": ".
void ShowEntryLine(const FileTable& table, SetMode mode);

}  // namespace fw
