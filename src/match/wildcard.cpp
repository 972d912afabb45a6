/*
 * Typed text is turned into a pattern by the platform's file name parser, and names are compared
 * with patterns in a single forward pass. That pass never backs up. It skips marks without using
 * up a character only at a dot or at the end of the name.
 */
#include "match/wildcard.h"

#include <cstddef>

#include "platform/parse_filename.h"

namespace fw {

std::string NormalizeWildcard(std::string_view text) {
  dos::Fcb fcb;
  size_t pos = 0;
  dos::ParseFileName(text, pos, 0, fcb);

  std::string pattern;
  for (char c : fcb.name)
    if (c != ' ') pattern += c;
  if (fcb.ext[0] != ' ') {
    pattern += '.';
    for (char c : fcb.ext)
      if (c != ' ') pattern += c;
  }
  return pattern;
}

bool MatchWildcard(std::string_view name, std::string_view pattern) {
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
