// The environment block the program reads.
//
// The DOS program looks up PATH for its invoke path and COMSPEC for batch
// files, and searches or starts what they name through DOS paths. So those two
// are shown in DOS form. A host directory that no drive holds cannot be named in
// DOS terms and is left out of PATH; a COMSPEC that no drive holds is left out
// altogether (the program then says it has no command processor), because kept
// in host form it would be read as a DOS path and could name a different file
// on a drive. A COMSPEC that names a missing file in a directory a drive holds
// keeps its DOS form (the name as DOS would show it), so that running it fails
// as EXEC does, not as if there were no COMSPEC at all.

#include "platform/environment.h"

#include <optional>
#include <string_view>

#include "platform/critical_error.h"
#include "platform/dos_name.h"
#include "platform/drives.h"

extern char** environ;

namespace dos {
namespace {

// A host directory name as the drive table knows it: absolute, without
// trailing slashes (the root stays "/").
std::optional<std::string> DosFormOf(std::string_view host) {
  if (host.empty() || host[0] != '/') return std::nullopt;  // relative entries name no fixed place
  while (host.size() > 1 && host.back() == '/') host.remove_suffix(1);
  try {
    return HostToDosPath(host);
  } catch (const CriticalError&) {
    return std::nullopt;  // a drive that is not ready holds nothing we can name
  }
}

std::optional<std::string> ComspecDosForm(std::string_view host) {
  if (std::optional<std::string> dos = DosFormOf(host)) return dos;
  while (host.size() > 1 && host.back() == '/') host.remove_suffix(1);
  const size_t slash = host.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string name(host.substr(slash + 1));
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (!IsLegal83(name)) return std::nullopt;
  std::optional<std::string> dir =
      DosFormOf(slash == 0 ? std::string_view("/") : host.substr(0, slash));
  if (!dir) return std::nullopt;
  if (dir->back() != '\\') dir->push_back('\\');
  return *dir + name;
}

std::string DosPathList(std::string_view value) {
  std::string result;
  size_t start = 0;
  for (;;) {
    size_t end = value.find(':', start);
    std::string_view element =
        value.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (std::optional<std::string> dos = DosFormOf(element)) {
      if (!result.empty()) result.push_back(';');
      result += *dos;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return result;
}

std::string Build() {
  std::string block;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    std::string_view entry(*e);
    if (entry.starts_with("PATH=")) {
      block += "PATH=";
      block += DosPathList(entry.substr(5));
    } else if (entry.starts_with("COMSPEC=")) {
      std::optional<std::string> dos = ComspecDosForm(entry.substr(8));
      if (!dos) continue;
      block += "COMSPEC=";
      block += *dos;
    } else {
      block += entry;
    }
    block.push_back('\0');
  }
  block.push_back('\0');
  return block;
}

}  // namespace

const std::string& EnvironmentBlock() {
  static const std::string block = Build();
  return block;
}

}  // namespace dos
