/*
 * Turns DOS names from text into the forms the searches and the walk of a path compare, and back,
 * on text alone. A typed component goes through NormalizeDosComponent, then To11 pads it to 11
 * bytes; a search pattern goes through PatternTo11, and Match11 compares the two byte by byte. A
 * host name that needs an alias is cleaned by AliasParts, whose two pieces MakeAlias joins with a
 * number. No state is kept between calls, and the character set in IsDosNameChar decides for
 * names, patterns and aliases alike.
 */
#include "platform/dos_name.h"

#include <cstring>

namespace dos {

bool IsDosNameChar(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the terminating zero of its string, so without the test for 0 a NUL byte
  // would count as a name character.
  return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

namespace {

// Only ASCII letters change, whatever the locale; bytes from 0x80 up pass through and are then
// refused by IsDosNameChar.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool AllDosChars(std::string_view s) {
  for (char c : s) {
    if (!IsDosNameChar(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

bool IsLegal83(std::string_view upper) {
  size_t dot = upper.find('.');
  std::string_view base = upper.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : upper.substr(dot + 1);
  if (base.empty() || base.size() > 8) return false;
  // A second dot needs no test of its own: in "A.B.C" the extension is "B.C", which passes for
  // length and is then refused because '.' is not in the DOS set.
  if (dot != std::string_view::npos && (ext.empty() || ext.size() > 3)) return false;
  return AllDosChars(base) && AllDosChars(ext);
}

bool IsDeviceName(std::string_view name) {
  // The one list of the devices: the file layer opens these names as devices,
  // the name view gives host files of these names an alias, and no output of
  // the unsqueezer is made under one.
  static constexpr std::string_view kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                                  "COM3", "COM4", "LPT1", "LPT2", "LPT3"};
  const std::string_view base = name.substr(0, name.find('.'));
  // The bounds are the lengths of the listed names and also keep the copy within upper[4].
  // "nul.txt" is cut to "nul" and matches; "COM10" has five characters and is turned away here.
  if (base.size() < 3 || base.size() > 4) return false;
  char upper[4];
  for (size_t i = 0; i < base.size(); ++i) upper[i] = Upper(base[i]);
  const std::string_view key(upper, base.size());
  for (std::string_view d : kDevices) {
    if (key == d) return true;
  }
  return false;
}

bool NormalizeDosComponent(std::string_view text, std::string& out) {
  if (text.empty() || text.size() > 255) return false;
  size_t dot = text.find('.');
  if (dot != std::string_view::npos && text.find('.', dot + 1) != std::string_view::npos)
    return false;
  std::string_view base = text.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  if (base.empty()) return false;
  out.clear();
  for (size_t i = 0; i < base.size(); ++i) {
    char c = Upper(base[i]);
    // The check comes before the cut, so a refused character past the eighth still fails the whole
    // name. "longfilename.text" becomes "LONGFILE.TEX". On false, `out` may hold a partial name.
    if (!IsDosNameChar(static_cast<unsigned char>(c))) return false;
    if (i < 8) out += c;
  }
  // A trailing dot leaves an empty extension and is dropped: "README." and "README" give the same
  // result.
  if (!ext.empty()) {
    out += '.';
    for (size_t i = 0; i < ext.size(); ++i) {
      char c = Upper(ext[i]);
      if (!IsDosNameChar(static_cast<unsigned char>(c))) return false;
      if (i < 3) out += c;
    }
  }
  return true;
}

Name11 To11(std::string_view dotted) {
  Name11 n;
  n.fill(' ');
  // The dot entries must be taken before the split, which would find an empty base in both and
  // lose their spelling.
  if (dotted == "." || dotted == "..") {
    std::memcpy(n.data(), dotted.data(), dotted.size());
    return n;
  }
  size_t dot = dotted.find('.');
  std::string_view base = dotted.substr(0, dot);
  std::memcpy(n.data(), base.data(), std::min<size_t>(base.size(), 8));
  if (dot != std::string_view::npos) {
    std::string_view ext = dotted.substr(dot + 1);
    std::memcpy(n.data() + 8, ext.data(), std::min<size_t>(ext.size(), 3));
  }
  return n;
}

std::string From11(const Name11& n) {
  std::string s;
  for (int i = 0; i < 8 && n[i] != ' '; ++i) s += n[i];
  // The dot entries end here, so no extension is ever added to them.
  if (s == "." || s == "..") return s;
  if (n[8] != ' ') {
    s += '.';
    for (int i = 8; i < 11 && n[i] != ' '; ++i) s += n[i];
  }
  return s;
}

bool PatternTo11(std::string_view pattern, Name11& out) {
  out.fill(' ');
  if (pattern == "." || pattern == "..") {
    out = To11(pattern);
    return true;
  }
  size_t dot = pattern.find('.');
  if (dot != std::string_view::npos && pattern.find('.', dot + 1) != std::string_view::npos)
    return false;
  auto fill = [&](std::string_view part, int at, int width) {
    for (int i = 0; i < static_cast<int>(part.size()); ++i) {
      char c = Upper(part[i]);
      if (c == '*') {
        // The rest of the field becomes '?' and the remaining text of this part is not looked at.
        // A '*' beyond the field width changes nothing.
        for (int j = i; j < width; ++j) out[at + j] = '?';
        return true;
      }
      if (c != '?' && !IsDosNameChar(static_cast<unsigned char>(c))) return false;
      if (i < width) out[at + i] = c;  // beyond the field: read and dropped
    }
    return true;
  };
  if (!fill(pattern.substr(0, dot), 0, 8)) return false;
  if (dot != std::string_view::npos && !fill(pattern.substr(dot + 1), 8, 3)) return false;
  return true;
}

bool Match11(const Name11& pattern, const Name11& name) {
  for (int i = 0; i < 11; ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

void AliasParts(std::string_view host_name, std::string& base, std::string& ext) {
  size_t start = 0;
  while (start < host_name.size() && host_name[start] == '.') ++start;
  std::string_view rest = host_name.substr(start);
  // Leading dots are gone by now, so ".profile" has a base and no extension. ".a.tar.gz" splits
  // into "a.tar" and "gz" and comes out as "ATAR" and "GZ".
  size_t last_dot = rest.rfind('.');
  std::string_view b = rest.substr(0, last_dot);
  std::string_view e =
      last_dot == std::string_view::npos ? std::string_view() : rest.substr(last_dot + 1);
  auto clean = [](std::string_view in, std::string& to, size_t limit) {
    to.clear();
    for (char ch : in) {
      // The limit counts characters kept, not read: dropped blanks and dots take up no room.
      if (to.size() >= limit) break;
      if (ch == ' ' || ch == '.') continue;
      char c = Upper(ch);
      to += IsDosNameChar(static_cast<unsigned char>(c)) ? c : '_';
    }
  };
  clean(b, base, 8);
  clean(e, ext, 3);
}

Name11 MakeAlias(std::string_view base, std::string_view ext, unsigned n) {
  char digits[12];
  int d = 0;
  // The digits are stored lowest first and copied out backwards below. The d == 0 test gives n = 0
  // its one digit.
  for (unsigned v = n; v != 0 || d == 0; v /= 10) digits[d++] = static_cast<char>('0' + v % 10);
  Name11 out;
  out.fill(' ');
  int at = 0;
  // Base, '~' and digits share the 8 name bytes. For n = 12, d is 2 and keep is 5, so "LONGFILE"
  // becomes "LONGF~12".
  int keep = d >= 7 ? 0 : 7 - d;
  if (keep > 0) {
    if (base.empty()) {
      out[at++] = '_';
    } else {
      for (int i = 0; i < keep && i < static_cast<int>(base.size()); ++i) out[at++] = base[i];
    }
  }
  out[at++] = '~';
  for (int i = d - 1; i >= 0 && at < 8; --i) out[at++] = digits[i];
  for (int i = 0; i < 3 && i < static_cast<int>(ext.size()); ++i) out[8 + i] = ext[i];
  return out;
}

bool LastIsDotName(std::string_view path) {
  // The colon counts as a separator, so that "C:.." is recognised too.
  const size_t cut = path.find_last_of("\\/:");
  const std::string_view last = cut == std::string_view::npos ? path : path.substr(cut + 1);
  return last == "." || last == "..";
}

}  // namespace dos
