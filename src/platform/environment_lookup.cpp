#include "platform/environment_lookup.h"

#include "platform/environment.h"

namespace fw {

bool LookupInEnvironmentBlock(std::string_view block, std::string_view name, std::string& value) {
  value.clear();
  // The whole block is searched and each string's name is compared whole: a host
  // environment easily holds more than a kilobyte ahead of PATH (a stock
  // LS_COLORS alone does), and PATHX must never stand in for PATH.
  size_t offset = 0;
  while (offset < block.size()) {
    const size_t end = block.find('\0', offset);
    const std::string_view entry =
        block.substr(offset, end == std::string_view::npos ? std::string_view::npos : end - offset);
    if (entry.empty()) break;  // the NUL after the last string
    const size_t eq = entry.find('=');
    if (eq != std::string_view::npos && entry.substr(0, eq) == name) {
      value = std::string(entry.substr(eq + 1));
      return true;
    }
    if (end == std::string_view::npos) break;
    offset = end + 1;
  }
  return false;
}

bool EnvironmentLookup(std::string_view name, std::string& value) {
  return LookupInEnvironmentBlock(dos::EnvironmentBlock(), name, value);
}

}  // namespace fw
