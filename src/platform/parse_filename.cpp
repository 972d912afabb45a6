#include "platform/parse_filename.h"

#include "platform/drives.h"

namespace dos {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsSeparator(char c) {
  switch (c) {
    case ':':
    case '<':
    case '|':
    case '>':
    case '+':
    case '=':
    case ';':
    case ',':
      return true;
    default:
      return false;
  }
}

// True for the characters at which the parser ends a name or extension field:
// . " / \ [ ] : < | > + = ; , blank and every control character.
bool IsFileNameTerminator(unsigned char c) {
  if (c < 0x20 || IsSeparator(static_cast<char>(c))) return true;
  switch (c) {
    case '.':
    case '"':
    case '/':
    case '\\':
    case '[':
    case ']':
    case ' ':
      return true;
    default:
      return false;
  }
}

// Fills one field (`width` wide, already blank-padded) from text[pos...] up to
// the next terminator: a-z as A-Z, '*' fills the rest with '?', characters
// beyond the field are read and dropped. `pos` is left on the terminator.
// True when the field holds a '?'.
bool ParseFileNameField(std::string_view text, size_t& pos, char* field, size_t width) {
  size_t filled = 0;
  bool wild = false;
  while (pos < text.size() && !IsFileNameTerminator(static_cast<unsigned char>(text[pos]))) {
    char c = text[pos++];
    if (c == '*') {
      while (filled < width) field[filled++] = '?';
      wild = true;
      continue;
    }
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (filled < width) {
      field[filled++] = c;
      if (c == '?') wild = true;
    }
  }
  return wild;
}

}  // namespace

int ParseFileName(std::string_view text, size_t& pos, int option, Fcb& fcb) {
  fcb = Fcb{};
  if (pos > text.size()) pos = text.size();
  if (option & kParseSkipSeparators) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    if (pos < text.size() && IsSeparator(text[pos])) {
      ++pos;
      while (pos < text.size() && IsBlank(text[pos])) ++pos;
    }
  }
  int result = 0;
  if (pos + 1 < text.size() && text[pos + 1] == ':') {
    char d = text[pos];
    if (d >= 'a' && d <= 'z') d = static_cast<char>(d - 'a' + 'A');
    if (d >= 'A' && d <= 'Z') {
      fcb.drive = static_cast<uint8_t>(d - '@');
      if (!DriveExists(d)) result = 0xFF;
      pos += 2;
    }
  }
  bool wild = ParseFileNameField(text, pos, fcb.name, sizeof fcb.name);
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    wild = ParseFileNameField(text, pos, fcb.ext, sizeof fcb.ext) || wild;
  }
  if (result == 0 && wild) result = 1;
  return result;
}

}  // namespace dos
