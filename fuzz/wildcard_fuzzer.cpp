// Typed names and wildcards come from the user and the command line: the
// normaliser must take any bytes, and its result must be a well-formed pattern
// that the matcher takes against any name.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "match/wildcard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\n');
  const std::string_view typed = input.substr(0, split);
  const std::string_view name = split == std::string_view::npos ? "" : input.substr(split + 1);

  const std::string pattern = fw::NormalizeWildcard(typed);
  const size_t dot = pattern.find('.');
  const bool well_formed =
      pattern.size() <= 12 && pattern.find('*') == std::string::npos &&
      (pattern.empty() || pattern.back() != '.') &&
      (dot == std::string::npos ? pattern.size() <= 8 : dot <= 8 && pattern.size() - dot - 1 <= 3);
  if (!well_formed) std::abort();
  // A pattern is its own normal form.
  if (fw::NormalizeWildcard(pattern) != pattern) std::abort();
  fw::MatchWildcard(name, pattern);
  fw::MatchWildcard(pattern, std::string(typed));
  return 0;
}
