/*
 * Compares the entry line and the status header with whole literal strings, so a changed column
 * width, blank or line feed fails a test. A case packs its date and time into 16-bit words, puts
 * them in a FileEntry and formats that into a local buffer that comes back as a string. The banner
 * is tested more loosely, by its opening text and its line count. The tests share no state, so
 * they can run in whatever order.
 */
#include "table/screen_lines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace fw {
namespace {

// Packs a date the DOS way: years since 1980 from bit 9 up, the month in bits 5 to 8, the day in
// bits 0 to 4. March 7, 1986 is (6 << 9) | (3 << 5) | 7 = 3175. Nothing is range-checked, so a
// year before 1980 or a day above 31 would spoil the other fields.
constexpr uint16_t Date(int y, int m, int d) {
  return static_cast<uint16_t>(((y - 1980) << 9) | (m << 5) | d);
}
// The hour starts at bit 11 and the minute at bit 5; the low five bits, DOS's two-second units,
// stay 0. 23:59 gives 47104 + 1888 = 48992.
constexpr uint16_t Time(int h, int m) { return static_cast<uint16_t>((h << 11) | (m << 5)); }

// The cases name marks by the letters of the table's listing: ' ', T, A and D.
Mark MarkOf(char letter) {
  switch (letter) {
    case 'T':
      return Mark::kTagged;
    case 'A':
      return Mark::kCopied;
    case 'D':
      return Mark::kDeleted;
    default:
      return Mark::kUntagged;
  }
}

FileEntry Entry(const char* name, uint8_t attr, uint16_t date, uint16_t time, uint64_t size,
                char mark = ' ') {
  FileEntry e;
  // Cuts a longer name to fit and leaves the last byte of the field unwritten, so a name that
  // fills the rest depends on FileEntry's initial value for its terminator.
  std::strncpy(e.name, name, sizeof e.name - 1);
  e.attr = attr;
  e.date = date;
  e.time = time;
  e.size = size;
  e.mark = MarkOf(mark);
  return e;
}

std::string Line(const FileEntry& e, int number = 1, char drive = 'C', char mode = 'S') {
  char buf[512];
  const int n = FormatEntryLine(buf, sizeof buf, e, number, drive,
                                mode == 'M' ? SetMode::kMultiFile : SetMode::kSingleFile);
  // The length comes from the formatter's return value, so a wrong count shows up as missing or
  // extra characters in the comparison.
  return std::string(buf, n);
}

TEST(EntryLine, CommandComShowsEveryColumn) {
  EXPECT_EQ(Line(Entry("COMMAND.COM", 0x20, Date(1986, 3, 7), Time(12, 0), 1024)),
            "\n1    C:COMMAND.COM  Mar  7,1986 12:00a [ARC] (  1024) S  : ");
}

struct LineCase {
  FileEntry entry;
  int number;
  char mode;
  const char* expected;
};

TEST(EntryLine, Cases) {
  const uint16_t d = Date(1999, 12, 31);
  // The number is left-aligned in five columns, so 1024 still leaves one blank before the drive.
  // Archive shows as ARC when it stands alone but gives way to the R, H and S letters: 0x21 is
  // [R..]. The directory bit wins over archive, so 0x30 is [DIR] like 0x10. A deleted entry has
  // the same blank mark as an untagged one. The bad months are packed by hand with day 5 and year
  // 1990, which shows that the printed zeros replace real values.
  const LineCase cases[] = {
      {Entry("LATE", 0x20, d, Time(23, 59), 1), 2, 'S',
       "\n2    C:LATE         Dec 31,1999 11:59p [ARC] (     1) S  : "},
      {Entry("MIDNIGHT", 0x20, d, Time(0, 0), 1), 3, 'S',
       "\n3    C:MIDNIGHT     Dec 31,1999  0:00a [ARC] (     1) S  : "},
      {Entry("NOON", 0x20, d, Time(12, 0), 1), 4, 'S',
       "\n4    C:NOON         Dec 31,1999 12:00a [ARC] (     1) S  : "},
      {Entry("TEN", 0x20, d, Time(10, 7), 1), 5, 'S',
       "\n5    C:TEN          Dec 31,1999 10:07a [ARC] (     1) S  : "},
      {Entry("ONE", 0x20, d, Time(13, 5), 1), 6, 'S',
       "\n6    C:ONE          Dec 31,1999  1:05p [ARC] (     1) S  : "},
      // Month 0 and 13..15: N/A with day and year 0.
      {Entry("M0", 0x20, (10 << 9) | (0 << 5) | 5, 0, 0), 7, 'S',
       "\n7    C:M0           N/A  0,   0  0:00a [ARC] (     0) S  : "},
      {Entry("M13", 0x20, (10 << 9) | (13 << 5) | 5, 0, 0), 8, 'S',
       "\n8    C:M13          N/A  0,   0  0:00a [ARC] (     0) S  : "},
      {Entry("M15", 0x20, (10 << 9) | (15 << 5) | 5, 0, 0), 9, 'S',
       "\n9    C:M15          N/A  0,   0  0:00a [ARC] (     0) S  : "},
      // Attribute texts.
      {Entry("RO", 0x21, d, 0, 0), 10, 'S',
       "\n10   C:RO           Dec 31,1999  0:00a [R..] (     0) S  : "},
      {Entry("NONE", 0x00, d, 0, 0), 11, 'S',
       "\n11   C:NONE         Dec 31,1999  0:00a [...] (     0) S  : "},
      {Entry("RHS", 0x07, d, 0, 0), 12, 'S',
       "\n12   C:RHS          Dec 31,1999  0:00a [RHS] (     0) S  : "},
      {Entry("HID", 0x22, d, 0, 0), 13, 'S',
       "\n13   C:HID          Dec 31,1999  0:00a [.H.] (     0) S  : "},
      {Entry("SUB", 0x10, d, 0, 0), 14, 'S',
       "\n14   C:SUB          Dec 31,1999  0:00a [DIR] (     0) S  : "},
      {Entry("SUBA", 0x30, d, 0, 0), 15, 'S',
       "\n15   C:SUBA         Dec 31,1999  0:00a [DIR] (     0) S  : "},
      // Sizes wider than the field push the rest right; 64-bit sizes in full.
      {Entry("BIG", 0x20, d, 0, 2'000'000), 16, 'S',
       "\n16   C:BIG          Dec 31,1999  0:00a [ARC] (2000000) S  : "},
      {Entry("HUGE", 0x20, d, 0, 5'000'000'000ull), 17, 'S',
       "\n17   C:HUGE         Dec 31,1999  0:00a [ARC] (5000000000) S  : "},
      // Marks and the mode letter.
      {Entry("TAGGED", 0x20, d, 0, 1, 'T'), 18, 'S',
       "\n18   C:TAGGED       Dec 31,1999  0:00a [ARC] (     1) S *: "},
      {Entry("COPIED", 0x20, d, 0, 1, 'A'), 19, 'M',
       "\n19   C:COPIED       Dec 31,1999  0:00a [ARC] (     1) M #: "},
      {Entry("GONE", 0x20, d, 0, 1, 'D'), 20, 'M',
       "\n20   C:GONE         Dec 31,1999  0:00a [ARC] (     1) M  : "},
      {Entry("..", 0x10, d, 0, 0), 1024, 'S',
       "\n1024 C:..           Dec 31,1999  0:00a [DIR] (     0) S  : "},
  };
  for (const auto& c : cases) EXPECT_EQ(Line(c.entry, c.number, 'C', c.mode), c.expected);
}

TEST(StatusHeader, ShowsTrueSixtyFourBitFigures) {
  // The disk size is beyond 32 bits, so a narrowed figure would print other digits. It also
  // overflows its column, while the small free space shows the padding.
  EXPECT_EQ(FormatStatusHeader("C:\\WORK", 250'000'000'000ull, 1'000, 3),
            "\nCurrent dir: C:\\WORK\n"
            "Disk size: 250000000000   Free Space:       1000   Number of files: 3\n\n"
            "          file          file     file  file    file  mode\n"
            "#         name          date     time   att    size  tag\n");
}

TEST(Banner, BeginsWithTheTitleAndHasThreeIndentedContactLines) {
  const std::string banner = BannerText();
  ASSERT_EQ(banner.rfind("\n\nFILEWARD 2.00", 0), 0u);
  // Starts past the two leading line feeds and finds the end of the title line. The loop then
  // counts the line feeds after that one, so a last line without one would not be counted; the
  // inner test keeps the final line feed from reading past the end.
  size_t lines = 0, pos = banner.find('\n', 2);
  while ((pos = banner.find('\n', pos + 1)) != std::string::npos) {
    if (pos + 1 < banner.size()) {
      EXPECT_EQ(banner[pos + 1], ' ');
    }
    ++lines;
  }
  EXPECT_EQ(lines, 3u);
}

}  // namespace
}  // namespace fw
