/*
 * Turns typed text into an upper-case pattern of at most 8 name and 3 extension characters, and
 * tests names against such patterns. ParseField fills blank-padded fields, and NormalizeWildcard
 * joins them without the blanks. MatchWildcard compares letters exactly, so names must come in
 * upper case too.
 */
#include "fileops/wildcard.h"

#include <cstddef>

namespace fw {
namespace {

// The characters at which DOS's file-name parser ends a name or extension field.
bool IsTerminator(unsigned char c) {
  if (c < 0x20) return true;
  switch (c) {
    case '.':
    case '"':
    case '/':
    case '\\':
    case '[':
    case ']':
    case ':':
    case '<':
    case '|':
    case '>':
    case '+':
    case '=':
    case ';':
    case ',':
    case ' ':
      return true;
    default:
      return false;
  }
}

// Fills `field` (blank-padded, `width` wide) from text[pos...] up to the next
// terminator, as the parser does: '*' fills the rest with '?', characters beyond
// the field are read and dropped.
size_t ParseField(std::string_view text, size_t pos, char* field, size_t width) {
  size_t filled = 0;
  while (pos < text.size() && !IsTerminator(static_cast<unsigned char>(text[pos]))) {
    char c = text[pos++];
    // The loop goes on to the terminator, so in A*B the B is read but finds the field already
    // full.
    if (c == '*') {
      while (filled < width) field[filled++] = '?';
      continue;
    }
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (filled < width) field[filled++] = c;
  }
  return pos;
}

}  // namespace

std::string NormalizeWildcard(std::string_view text) {
  char name[8], ext[3];
  for (char& c : name) c = ' ';
  for (char& c : ext) c = ' ';

  size_t pos = 0;
  if (text.size() >= 2 && text[1] == ':') {
    const char d = text[0];
    if ((d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z')) pos = 2;
  }
  pos = ParseField(text, pos, name, sizeof name);
  if (pos < text.size() && text[pos] == '.') ParseField(text, pos + 1, ext, sizeof ext);

  std::string pattern;
  for (char c : name)
    if (c != ' ') pattern += c;
  if (ext[0] != ' ') {
    pattern += '.';
    for (char c : ext)
      if (c != ' ') pattern += c;
  }
  return pattern;
}

bool MatchWildcard(std::string_view name, std::string_view pattern) {
  // This pattern takes every name, also "..", which the loop below would reject at its second dot.
  if (pattern == "????????.???") return true;
  if (pattern.empty()) return false;
  if (name.size() > pattern.size()) return false;

  size_t n = 0, p = 0;
  auto skip_marks = [&] {
    while (p < pattern.size() && pattern[p] == '?') ++p;
  };
  for (;;) {
    if (n == name.size()) {
      skip_marks();
      if (p == pattern.size()) return true;
      if (pattern[p] != '.') return false;
      ++p;
      skip_marks();
      return p == pattern.size();
    }
    if (name[n] == '.') {
      skip_marks();
      if (p == pattern.size() || pattern[p] != '.') return false;
      ++n;
      ++p;
      continue;
    }
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++n;
      ++p;
      continue;
    }
    return false;
  }
}

}  // namespace fw
