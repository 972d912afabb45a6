#pragma once
// 29h Parse Filename: reads one file name from a text into the drive, name and
// extension fields of a file control block, as DOS does when it fills a child's
// two default FCBs from its command tail.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dos {

/// The fields of a file control block that the parser fills.
struct Fcb {
  uint8_t drive = 0;  // 0 = default drive, 1 = A
  char name[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  char ext[3] = {' ', ' ', ' '};
};

/// Option bit 0 (AL = 1): leading blanks and tabs, then one of ": < | > + = ; ,"
/// and the blanks and tabs after it, are skipped before the name.
constexpr int kParseSkipSeparators = 1;

/// Parses the name starting at text[pos]: an optional drive ("X:"), the name
/// field of 8 and the extension field of 3 (blank-padded; a-z as A-Z; '*' fills
/// the rest of its field with '?'; characters beyond a field are read and
/// dropped up to the next terminator). Terminators: . " / \ [ ] : < | > + = ; ,
/// blank, tab and every control character; a '.' right after the name starts
/// the extension. Fields not given are blank, the drive 0. `pos` is left on the
/// first character after what was parsed. Returns 0, 1 when the name or
/// extension holds a '?', or 0xFF when the drive letter names no drive (the name
/// is parsed all the same).
int ParseFileName(std::string_view text, size_t& pos, int option, Fcb& fcb);

}  // namespace dos
