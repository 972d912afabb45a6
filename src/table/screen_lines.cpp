/*
 * Turns the file table and the disk figures into console text: the banner, the help, the status
 * header and the line of the current entry. The Format functions only build text; the Show
 * functions fetch what they need from the table or the drive, call them and pass the result to the
 * console. The entry line is built in one shared static buffer, which ShowEntryLine then cuts to
 * fit a host name in. The header's column titles and the entry line's field widths belong
 * together, so a change to one needs the other.
 */
#include "table/screen_lines.h"

#include <cinttypes>
#include <cstdio>

#include "dialogue/console_dialogue.h"
#include "platform/attributes.h"
#include "platform/directories.h"

namespace fw {
namespace {

// The program's own notice and contact lines, kept together so that they are
// worded in one place.
constexpr const char* kTitleLine =
    "\n\nFILEWARD 2.00  (c) The FILEWARD developers, released 2026-12-20\n";
constexpr const char* kContactLines =
    "     Faults and wishes: the FILEWARD issue tracker\n"
    "     Please give the version and the keys that led there\n"
    "     Free to use, copy and pass on\n";

constexpr const char* kHelpLines =
    "A -- Retag files          M -- Mode change         Z -- Log to directory at\n"
    "B -- Backup 1 file        P -- Print file               file pointer\n"
    "C -- Copy files           Q -- (un)sQueeze file    . -- Make a subdirectory\n"
    "D -- Delete files         R -- Rename file         / -- Sort files\n"
    "E -- Execute file         S -- Space on disk       \\ -- List tag / untag files\n"
    "F -- Find file            T -- Tag files           + -- Tag file at pointer\n"
    "G -- Find file again      U -- Untag files         - -- Untag file at pointer\n"
    "H -- Hunt file (Where is) W -- View WordStar file  * -- Set path for invoke\n"
    "I -- Invoke a program     V -- View file           ' ',cr - Forward 1 file\n"
    "L -- Log to new drive/    Y -- Set attribute       ? -- HELP\n"
    "     directory            X -- eXit FILEWARD2\n";

// Indexed by month minus 1; slot 12 is the fallback for a date word whose month is not 1 to 12.
constexpr const char* kMonths[13] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul",
                                     "Aug", "Sep", "Oct", "Nov", "Dec", "N/A"};

// The program-wide formatting buffer of the entry line.
char g_format_buffer[512];

}  // namespace

std::string BannerText() { return std::string(kTitleLine) + kContactLines; }

// ARC is shown only when archive is the sole bit set: archive with read-only gives "R..", and a
// directory gives DIR whatever other bits it has.
void FormatAttributeText(uint8_t attr, char out[4]) {
  if (attr == dos::kAttrArchive) {
    out[0] = 'A', out[1] = 'R', out[2] = 'C';
  } else if (attr & dos::kAttrDirectory) {
    out[0] = 'D', out[1] = 'I', out[2] = 'R';
  } else {
    out[0] = (attr & dos::kAttrReadOnly) ? 'R' : '.';
    out[1] = (attr & dos::kAttrHidden) ? 'H' : '.';
    out[2] = (attr & dos::kAttrSystem) ? 'S' : '.';
  }
  out[3] = '\0';
}

// Returns what snprintf returns: the length the whole line needs, which can reach or pass `size`
// when the text was cut, or a negative value on failure. The caller has to test it before using it
// as an index.
int FormatEntryLine(char* buf, size_t size, const FileEntry& entry, int number, char drive,
                    SetMode mode) {
  const char mark = entry.mark == Mark::kTagged ? '*' : entry.mark == Mark::kCopied ? '#' : ' ';
  const char mode_letter = mode == SetMode::kMultiFile ? 'M' : 'S';

  // The time word holds the hour in its top 5 bits and the minute in the 6 below: 0x6D40 gives
  // hour 13 and minute 42, shown as " 1:42p".
  int hour = entry.time >> 11;
  const char* suffix = "a";
  if (hour > 12) {
    hour -= 12;
    suffix = "p";
  }
  const int minute = (entry.time >> 5) & 0x3F;

  // Month 0 wraps to -1 and 13 to 15 land above 11; both keep "N/A" with day and year 0. 0x5A21
  // gives month index 0, day 1 and year 45 + 1980, so "Jan  1,2025".
  const int month = ((entry.date >> 5) & 0x0F) - 1;
  const char* month_text = kMonths[12];
  int day = 0, year = 0;
  if (month >= 0 && month <= 11) {
    month_text = kMonths[month];
    day = entry.date & 0x1F;
    year = (entry.date >> 9) + 1980;
  }

  char att[4];
  FormatAttributeText(entry.attr, att);

  // The name is at most 12 characters; the bound keeps a damaged record from
  // running past its field.
  return std::snprintf(
      buf, size,
      "\n%-4d %c:%-12.12s %-3s %2d,%4d %2d:%1d%1d%s [%3s] (%6" PRId64 ") %c %c: ", number, drive,
      entry.name, month_text, day, year, hour, minute / 10, minute % 10, suffix, att,
      static_cast<int64_t>(entry.size), mode_letter, mark);
}

std::string FormatStatusHeader(const std::string& current_dir, uint64_t total_bytes,
                               uint64_t free_bytes, int file_count) {
  // Only numbers of bounded width go through the fixed buffer; the directory can have any depth
  // and is joined as a string.
  char numbers[160];
  std::snprintf(numbers, sizeof numbers,
                "Disk size: %10" PRIu64 "   Free Space: %10" PRIu64 "   Number of files: %d\n\n",
                total_bytes, free_bytes, file_count);
  return "\nCurrent dir: " + current_dir + "\n" + numbers +
         "          file          file     file  file    file  mode\n"
         "#         name          date     time   att    size  tag\n";
}

void ShowBanner() { ConsoleOut(BannerText().c_str()); }

void ShowStartupScreen() {
  ShowBanner();
  ConsoleOut("? -- HELP\n\n");
}

void ShowHelpScreen(const FileTable& table) {
  ShowBanner();
  ConsoleOut("\n");
  ConsoleOut(kHelpLines);
  ShowStatusHeader(table);
}

void ShowStatusHeader(const FileTable& table) {
  const std::string& dir = table.current_dir();
  const char letter = dir.empty() ? '@' : dir[0];
  // Drives count from 1 here, so C is 3; 0 means the directory gives no drive letter, and then the
  // disk is not asked.
  const int drive = (letter >= 'A' && letter <= 'Z') ? letter - 'A' + 1 : 0;
  dos::DiskFreeSpace space;
  if (drive != 0) space = dos::GetDiskFreeSpace(drive);
  if (!space.valid) space.total_bytes = space.free_bytes = 0;
  ConsoleOut(FormatStatusHeader(dir, space.total_bytes, space.free_bytes, table.count()).c_str());
  if (table.left_out() > 0) ConsoleOut(LeftOutLine(table.left_out()).c_str());
}

// `row` holds `count` table indexes, each of which must be below the table's count. Entries
// without a host name print nothing.
void ShowLongNameLines(const FileTable& table, const int* row, int count) {
  for (int k = 0; k < count; ++k) {
    const FileEntry& e = table.entry(row[k]);
    const std::string_view long_name = table.long_name(e);
    if (long_name.empty()) continue;
    char line[24];
    const int length = std::snprintf(line, sizeof line, "\n    %-12.12s", e.name);
    ConsoleOut(line);
    // The leading newline takes no column: 17 characters leave the cursor at column 16.
    LongNameOut(long_name, length - 1, 0);
  }
}

std::string LeftOutLine(long left_out) {
  char line[96];
  std::snprintf(line, sizeof line, "%ld more %s left out: the table holds %d.\n", left_out,
                left_out == 1 ? "file" : "files", kMaxFiles);
  return line;
}

void ShowEntryLine(const FileTable& table, SetMode mode) {
  if (table.empty()) {
    ConsoleOut("\nNo files.");
    return;
  }
  const std::string& dir = table.current_dir();
  const char drive = dir.empty() ? '@' : dir[0];
  const int length = FormatEntryLine(g_format_buffer, sizeof g_format_buffer, table.current(),
                                     table.pointer() + 1, drive, mode);
  const std::string_view long_name = table.long_name(table.current());
  // A length below 3, which includes a failed format, or a cut line would make the index
  // arithmetic below wrong, so the buffer is then shown as it is.
  if (long_name.empty() || length < 3 || static_cast<size_t>(length) >= sizeof g_format_buffer) {
    ConsoleOut(g_format_buffer);
    return;
  }
  // The host name goes in before the prompt: everything before it stays where
  // it was, and the cursor and the echoed key stay right after ": ", last on
  // the line, where they always are (the prompt, the echoed key and the name
  // must fit the width together).
  g_format_buffer[length - 2] = '\0';
  ConsoleOut(g_format_buffer);
  // An ordinary line is 60 characters long; without the newline and the two of the prompt, the
  // name starts at column 57. The 3 matches the prompt's two columns plus the echoed key.
  LongNameOut(long_name, length - 3, 3);
  ConsoleOut(": ");
}

}  // namespace fw
