/*
 * Tests whether a host name is a legal DOS name as it stands, and makes host names from DOS names,
 * in the recorded case for an existing entry or in the case set for new ones.
 */
#include "platform/view_entry.h"

namespace dos {
namespace {

bool g_upper_case_names = false;

void ToLower(std::string& s) {
  for (char& c : s) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool LegalName(const char* h, Name11& out, uint8_t& spelling) {
  out.fill(' ');
  bool lower = true, upper = true;
  int base = 0, ext = -1;
  for (const char* p = h; *p; ++p) {
    char c = *p;
    if (c == '.') {
      if (ext >= 0 || base == 0) return false;
      ext = 0;
      continue;
    }
    if (c >= 'a' && c <= 'z') {
      upper = false;
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      lower = false;
    } else if (!IsDosNameChar(static_cast<unsigned char>(c))) {
      return false;
    }
    if (ext < 0) {
      if (base == 8) return false;
      out[base++] = c;
    } else {
      if (ext == 3) return false;
      out[8 + ext++] = c;
    }
  }
  // Refuses an empty name and one that ends in its dot: "readme." leaves ext at 0.
  if (base == 0 || ext == 0) return false;
  std::string_view b(out.data(), 8);
  b = b.substr(0, b.find(' '));
  if (IsDeviceName(b)) return false;
  // A name without letters, such as "123.456", clears neither flag and counts as upper case.
  spelling = upper ? kEntryHostUpper : lower ? kEntryHostLower : 0;
  return true;
}

std::string SpelledHostName(const Name11& dos, uint8_t spelling) {
  std::string s = From11(dos);
  if (spelling & kEntryHostLower) ToLower(s);
  return s;
}

void SetNewNamesUpperCase(bool upper) { g_upper_case_names = upper; }

std::string HostNameForNew(std::string_view dos_name) {
  std::string s(dos_name);
  if (!g_upper_case_names) ToLower(s);
  return s;
}

}  // namespace dos
