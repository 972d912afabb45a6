#include "shell/environment_lookup.h"

#include "platform/environment.h"

namespace fw {

int LookupInEnvironmentBlock(std::string_view block, std::string_view name, std::string& value) {
  value.clear();
  // Only the first 1,024 bytes are searched; a string cut there ends there.
  block = block.substr(0, 1024);
  size_t offset = 0;
  while (offset < block.size()) {
    const size_t end = block.find('\0', offset);
    const std::string_view entry =
        block.substr(offset, end == std::string_view::npos ? std::string_view::npos : end - offset);
    if (entry.empty()) break;  // the NUL after the last string
    if (entry.substr(0, name.size()) == name) {
      const size_t eq = entry.find('=');
      if (eq != std::string_view::npos) value = std::string(entry.substr(eq + 1));
      return 1;
    }
    if (end == std::string_view::npos) break;
    offset = end + 1;
  }
  return -1;
}

int EnvironmentLookup(std::string_view name, std::string& value) {
  return LookupInEnvironmentBlock(dos::EnvironmentBlock(), name, value);
}

}  // namespace fw
