#include "codec/stored_name.h"

#include "codec/squeezed_format.h"

namespace fw::sq {

bool IsAllowedStoredName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.size() > static_cast<size_t>(kMaxStoredName)) return false;
  for (char ch : name) {
    const unsigned char c = static_cast<unsigned char>(ch);
    // Separators and drive colons would leave the output directory; control
    // characters have no place in a DOS name and could reach the terminal.
    if (c == '\\' || c == '/' || c == ':' || c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

}  // namespace fw::sq
