/*
 * Holds the process-wide long-names switch, off at first, and compares a host name with its DOS
 * name byte by byte, ignoring ASCII case.
 */
#include "platform/long_names.h"

#include "platform/settings.h"

namespace dos {
namespace {

bool g_long_names = false;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool ReadNamesSetting(const char* value, std::string& error) {
  bool on = false;
  if (!ReadSwitch("FILEWARD_NAMES", value, "long", "dos", on, error)) return false;
  g_long_names = on;
  return true;
}

bool LongNamesWanted() { return g_long_names; }

void SetLongNamesWanted(bool on) { g_long_names = on; }

bool HostNameSaysMore(std::string_view dos_name, std::string_view host_name) {
  // Without this test an empty host name would differ in length from "README.TXT" and count as
  // saying more.
  if (host_name.empty()) return false;
  if (dos_name.size() != host_name.size()) return true;
  for (size_t i = 0; i < dos_name.size(); ++i)
    if (Upper(dos_name[i]) != Upper(host_name[i])) return true;
  return false;
}

}  // namespace dos
