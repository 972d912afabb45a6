#include "codec/stored_name.h"

#include <string>

#include "codec/squeezed_format.h"

namespace fw::sq {

namespace {

// DOS takes these names, with any extension, as devices in every directory, so
// an output under such a name would go to the console, the printer or a port.
bool IsDeviceName(std::string_view name) {
  std::string base(name.substr(0, name.find('.')));
  for (char& c : base) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  static constexpr std::string_view kDevices[] = {"CON",  "PRN",  "NUL",   "AUX",  "COM1",
                                                  "COM2", "COM3", "COM4",  "LPT1", "LPT2",
                                                  "LPT3", "LPT4", "CLOCK$"};
  for (std::string_view d : kDevices) {
    if (base == d) return true;
  }
  return false;
}

}  // namespace

bool IsAllowedStoredName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.size() > static_cast<size_t>(kMaxStoredName)) return false;
  for (char ch : name) {
    const unsigned char c = static_cast<unsigned char>(ch);
    // Separators and drive colons would leave the output directory; control
    // characters have no place in a DOS name and could reach the terminal.
    if (c == '\\' || c == '/' || c == ':' || c < 0x20 || c == 0x7F) return false;
  }
  return !IsDeviceName(name);
}

}  // namespace fw::sq
