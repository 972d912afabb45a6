#include "platform/long_names.h"

namespace dos {
namespace {

bool g_long_names = false;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool ReadNamesSetting(const char* value, std::string& error) {
  if (value == nullptr || std::string_view(value) == "dos") {
    g_long_names = false;
    return true;
  }
  if (std::string_view(value) == "long") {
    g_long_names = true;
    return true;
  }
  error =
      "FILEWARD_NAMES: '" + std::string(value) + "' is not long or dos (leave it unset for dos)";
  return false;
}

bool LongNamesWanted() { return g_long_names; }

void SetLongNamesWanted(bool on) { g_long_names = on; }

bool HostNameSaysMore(std::string_view dos_name, std::string_view host_name) {
  if (host_name.empty()) return false;
  if (dos_name.size() != host_name.size()) return true;
  for (size_t i = 0; i < dos_name.size(); ++i)
    if (Upper(dos_name[i]) != Upper(host_name[i])) return true;
  return false;
}

}  // namespace dos
