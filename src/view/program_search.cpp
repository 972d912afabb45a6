#include "view/program_search.h"

#include "platform/exec.h"
#include "platform/find.h"

namespace fw {
namespace {

// The first existing form of `candidate` in its directory, or empty.
std::string FirstInDirectory(const std::string& candidate, bool has_dot) {
  if (has_dot) return dos::EntryExists(candidate) ? candidate : std::string();
  for (const char* ext : {".COM", ".EXE", ".BAT"}) {
    std::string with_ext = candidate + ext;
    if (dos::EntryExists(with_ext)) return with_ext;
  }
  // The host's own mark of a program: the exec bit, without any of the three.
  if (dos::IsHostExecutable(candidate)) return candidate;
  return {};
}

}  // namespace

bool ProgramSearch(std::string_view invoke_path, std::string& name) {
  const bool has_dot = name.find('.') != std::string::npos;
  size_t start = 0;
  for (;;) {
    const size_t end = invoke_path.find(';', start);
    const bool last = end == std::string_view::npos;
    const std::string_view element =
        invoke_path.substr(start, last ? invoke_path.size() - start : end - start);
    if (!element.empty() || last) {
      std::string candidate(element);
      if (candidate.empty() || candidate.back() != '\\') candidate.push_back('\\');
      candidate += name;
      std::string found = FirstInDirectory(candidate, has_dot);
      if (!found.empty()) {
        name = std::move(found);
        return true;
      }
    }
    if (last) return false;
    start = end + 1;
  }
}

}  // namespace fw
