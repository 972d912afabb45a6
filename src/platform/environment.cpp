// The environment block the program reads.
//
// The DOS program looks up PATH for its invoke path and COMSPEC for batch
// files, and searches or starts what they name through DOS paths. So those two
// are shown in DOS form. A host directory that no drive holds cannot be named in
// DOS terms and is left out of PATH; a COMSPEC that no drive holds is left out
// altogether (the program then says it has no command processor), because kept
// in host form it would be read as a DOS path and could name a different file
// on a drive. Both are noted, so that start-up can say what was left out and
// the user can map a drive onto it; an entry that names nothing is left out
// without a note, as a shell passes over it. A COMSPEC that names a missing
// file in a directory a drive holds keeps its DOS form (the name as DOS would
// show it), so that running it fails as EXEC does, not as if there were no
// COMSPEC at all.

#include "platform/environment.h"

#include <optional>
#include <string_view>

#include "platform/dos_name.h"
#include "platform/host_calls.h"
#include "platform/host_place.h"

namespace dos {
namespace {

struct Environment {
  std::string block;
  std::vector<EntryOnNoDrive> on_no_drive;
};

// The DOS form of an absolute host directory, noting it when no drive holds it.
std::optional<std::string> DirectoryDosForm(std::string_view host, const char* variable,
                                            std::vector<EntryOnNoDrive>& notes) {
  if (host.empty() || host[0] != '/') return std::nullopt;  // relative entries name no fixed place
  std::string dos;
  switch (PlaceOfHostPath(host, true, dos)) {
    case HostPlace::kOnDrive:
      return dos;
    case HostPlace::kOnNoDrive:
      notes.push_back({variable, std::string(host)});
      return std::nullopt;
    case HostPlace::kMissing:
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> ComspecDosForm(std::string_view host,
                                          std::vector<EntryOnNoDrive>& notes) {
  if (host.empty() || host[0] != '/') return std::nullopt;
  std::string dos;
  switch (PlaceOfHostPath(host, false, dos)) {
    case HostPlace::kOnDrive:
      return dos;
    case HostPlace::kOnNoDrive:
      notes.push_back({"COMSPEC", std::string(host)});
      return std::nullopt;
    case HostPlace::kMissing:
      break;
  }
  while (host.size() > 1 && host.back() == '/') host.remove_suffix(1);
  const size_t slash = host.rfind('/');
  std::string name(host.substr(slash + 1));
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (!IsLegal83(name)) return std::nullopt;
  std::vector<EntryOnNoDrive> ignored;  // a missing COMSPEC is not "on no drive"
  std::optional<std::string> dir =
      DirectoryDosForm(slash == 0 ? std::string_view("/") : host.substr(0, slash), "", ignored);
  if (!dir) return std::nullopt;
  if (dir->back() != '\\') dir->push_back('\\');
  return *dir + name;
}

std::string DosPathList(std::string_view value, std::vector<EntryOnNoDrive>& notes) {
  std::string result;
  size_t start = 0;
  for (;;) {
    size_t end = value.find(':', start);
    std::string_view element =
        value.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (std::optional<std::string> dos = DirectoryDosForm(element, "PATH", notes)) {
      if (!result.empty()) result.push_back(';');
      result += *dos;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return result;
}

Environment Build() {
  Environment env;
  for (char* const* e = host::EnvironmentStrings(); e != nullptr && *e != nullptr; ++e) {
    std::string_view entry(*e);
    if (entry.starts_with("PATH=")) {
      env.block += "PATH=";
      env.block += DosPathList(entry.substr(5), env.on_no_drive);
    } else if (entry.starts_with("COMSPEC=")) {
      std::optional<std::string> dos = ComspecDosForm(entry.substr(8), env.on_no_drive);
      if (!dos) continue;
      env.block += "COMSPEC=";
      env.block += *dos;
    } else {
      env.block += entry;
    }
    env.block.push_back('\0');
  }
  env.block.push_back('\0');
  return env;
}

const Environment& TheEnvironment() {
  static const Environment env = Build();
  return env;
}

}  // namespace

const std::string& EnvironmentBlock() { return TheEnvironment().block; }

const std::vector<EntryOnNoDrive>& EntriesOnNoDrive() { return TheEnvironment().on_no_drive; }

}  // namespace dos
