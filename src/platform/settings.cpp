/*
 * Looks up each setting in three places and lets the first that has it win: the environment, the
 * settings file, then the profile. LoadSettings checks and parses the file once into one static
 * table, and the lookups afterwards read that table but ask the environment afresh each time. A
 * lookup made before LoadSettings simply finds no file values. The public lookups all go through
 * Resolve, so a value, its source and its place in the file come from the same choice.
 */
#include "platform/settings.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <map>

#include "platform/host_calls.h"

namespace dos {
namespace {

constexpr size_t kMaxFileSize = 64 * 1024;

struct Loaded {
  bool done = false;
  // The transparent comparator lets a string_view be looked up without building a string. Resolve
  // hands out pointers into these entries, so they must stay unchanged once loaded.
  std::map<std::string, SettingValue, std::less<>> file;  // by name
};

Loaded& State() {
  static Loaded loaded;
  return loaded;
}

// What FILEWARD_PROFILE=host turns on, each still settable alone.
struct ProfileSetting {
  std::string_view name;
  const char* value;
};
// The host conveniences join the list as they are built.
constexpr std::array<ProfileSetting, 4> kHostProfile{{
    {"FILEWARD_TRASH", "on"},
    {"FILEWARD_KEYS", "host"},
    {"FILEWARD_NAMES", "long"},
    {"FILEWARD_PROGRESS", "on"},
}};

// Strips blanks from both ends but a carriage return only from the back, so a file with CRLF line
// ends reads the same, and a line of "\r" alone counts as blank.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool Known(std::string_view name) {
  for (std::string_view n : SettingNames())
    if (n == name) return true;
  return false;
}

bool ProfileKnown(std::string_view value) { return value == "dos" || value == "host"; }

// The name is copied into a string because a string_view need not end in a NUL, which the host
// call needs.
const char* Environment(std::string_view name) {
  return host::EnvironmentValue(std::string(name).c_str());
}

}  // namespace

// The file may set only names listed here, compared exactly and with case. Setting does not
// consult the list, so a name left out would still be found in the environment but refused in the
// file.
const std::vector<std::string_view>& SettingNames() {
  static const std::vector<std::string_view> names = {
      "FILEWARD_DRIVES",   "FILEWARD_PRINTER", "FILEWARD_CHARSET", "FILEWARD_CASE",
      "FILEWARD_DOSRUN",   "FILEWARD_TRASH",   "FILEWARD_KEYS",    "FILEWARD_NAMES",
      "FILEWARD_PROGRESS", "FILEWARD_PROFILE",
  };
  return names;
}

std::string SettingsFilePath() {
  const char* xdg = host::EnvironmentValue("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is to be ignored: it would name a file that
  // depends on the directory the program was started in.
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/fileward/config";
  // HOME must be absolute too. With neither variable usable the path is empty, which LoadSettings
  // takes as having no file.
  const char* home = host::EnvironmentValue("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/fileward/config";
  return {};
}

bool ParseSettingsText(std::string_view text, const std::string& path,
                       std::vector<SettingValue>& out, std::string& error) {
  std::map<std::string, long, std::less<>> first_line;
  long number = 0;
  while (!text.empty()) {
    // A last line without a newline gives npos: substr then takes all that is left, and the whole
    // text is removed, which ends the loop.
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    const std::string where = path + ":" + std::to_string(number);
    line = Trim(line);
    if (line.empty() || line.front() == '#') continue;
    // Only the first '=' splits, so "FILEWARD_DRIVES=a=b" has the value "a=b". Nothing after the
    // '=' gives an empty value, which is accepted here except for the profile.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      error = where + ": not a NAME=value line";
      return false;
    }
    const std::string_view name = Trim(line.substr(0, eq));
    const std::string_view value = Trim(line.substr(eq + 1));
    if (!Known(name)) {
      error = where + ": no such setting: " + std::string(name);
      return false;
    }
    if (auto it = first_line.find(name); it != first_line.end()) {
      error = where + ": " + std::string(name) + " is set a second time (first on line " +
              std::to_string(it->second) + ")";
      return false;
    }
    if (name == "FILEWARD_PROFILE" && !ProfileKnown(value)) {
      error = where + ": FILEWARD_PROFILE must be dos or host";
      return false;
    }
    first_line.emplace(std::string(name), number);
    // Lines before a bad one are already in `out` when the parse fails, so the caller must drop
    // them on false.
    out.push_back({std::string(name), std::string(value), SettingSource::kFile, where});
  }
  return true;
}

bool LoadSettings(std::string& error) {
  Loaded& state = State();
  if (state.done) return true;
  state.done = true;
  // ParseSettingsText checks only a profile set in the file; one from the environment is checked
  // here, before the file is opened.
  if (const char* profile = Environment("FILEWARD_PROFILE");
      profile != nullptr && !ProfileKnown(profile)) {
    error = "FILEWARD_PROFILE: must be dos or host";
    return false;
  }
  const std::string path = SettingsFilePath();
  if (path.empty()) return true;
  struct stat st {};
  const int fd = host::OpenRegular(path, O_RDONLY | O_CLOEXEC, 0, false, st);
  if (fd < 0) {
    // Both errors mean that there is no such file, the usual case for a user who never made one.
    if (errno == ENOENT || errno == ENOTDIR) return true;
    error = path + ": cannot be read: " + std::strerror(errno);
    return false;
  }
  std::string text;
  bool ok = true;
  // A file owned by root is accepted as well as the user's own.
  if (st.st_uid != host::EffectiveUser() && st.st_uid != 0) {
    error = path + ": not read: owned by another user";
    ok = false;
  } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    error = path + ": not read: other users may write it (chmod go-w)";
    ok = false;
  } else if (static_cast<uint64_t>(st.st_size) > kMaxFileSize) {
    error = path + ": not read: larger than 64 KiB";
    ok = false;
  }
  // The size is checked again as the bytes arrive, since the file can grow after its status was
  // taken. Exactly 65536 bytes pass; one more is refused.
  while (ok) {
    char buf[4096];
    const long n = host::Read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = path + ": cannot be read: " + std::strerror(errno);
      ok = false;
    } else if (n == 0) {
      break;
    } else if (text.size() + static_cast<size_t>(n) > kMaxFileSize) {
      error = path + ": not read: larger than 64 KiB";
      ok = false;
    } else {
      text.append(buf, static_cast<size_t>(n));
    }
  }
  host::Close(fd);
  if (!ok) return false;
  std::vector<SettingValue> values;
  if (!ParseSettingsText(text, path, values, error)) return false;
  // Reached only when every line parsed, so a bad file leaves no setting behind. The pair builds
  // its key before its value, so the name is copied before `v` is moved from.
  for (SettingValue& v : values) state.file.emplace(v.name, std::move(v));
  return true;
}

namespace {

// Where the value of `name` comes from, in the order of precedence: the
// environment, the file, the profile. `value` points into the environment or
// the loaded file (nullptr for none); `where` is the file's "PATH:LINE".
struct Resolved {
  const char* value = nullptr;
  SettingSource source = SettingSource::kNone;
  const std::string* where = nullptr;
};

Resolved Resolve(std::string_view name) {
  if (const char* env = Environment(name)) return {env, SettingSource::kEnvironment, nullptr};
  const Loaded& state = State();
  if (auto it = state.file.find(name); it != state.file.end())
    return {it->second.value.c_str(), SettingSource::kFile, &it->second.where};
  // Ends the recursion below: the profile is itself looked up through Resolve and cannot come from
  // a profile.
  if (name == "FILEWARD_PROFILE") return {};
  const char* profile = Resolve("FILEWARD_PROFILE").value;
  if (profile != nullptr && std::strcmp(profile, "host") == 0)
    for (const ProfileSetting& p : kHostProfile)
      if (p.name == name) return {p.value, SettingSource::kProfile, nullptr};
  return {};
}

}  // namespace

const char* Setting(std::string_view name) { return Resolve(name).value; }

bool ReadSwitch(std::string_view name, const char* value, std::string_view on, std::string_view off,
                bool& result, std::string& error) {
  // The null test must come first, as a string_view cannot be compared with a null pointer.
  // `result` is left as it was when the value is refused.
  if (value == nullptr || value == off || value == on) {
    result = value != nullptr && value == on;
    return true;
  }
  error = std::string(name) + ": '" + value + "' is not " + std::string(on) + " or " +
          std::string(off) + " (leave it unset for " + std::string(off) + ")";
  return false;
}

std::string SettingWhere(std::string_view name) {
  const Resolved r = Resolve(name);
  return r.where != nullptr ? *r.where + ": " : std::string();
}

std::string SettingPrefix(std::string_view name) {
  return SettingWhere(name) + std::string(name) + ": ";
}

std::vector<SettingValue> AllSettings() {
  std::vector<SettingValue> all;
  for (std::string_view name : SettingNames()) {
    const Resolved r = Resolve(name);
    // An unset setting and one set to nothing both show an empty value; the source, kNone for the
    // unset one, tells them apart.
    all.push_back({std::string(name), r.value != nullptr ? r.value : "", r.source,
                   r.where != nullptr ? *r.where : std::string()});
  }
  return all;
}

// Frees the file's values, so pointers that Setting returned into them are no longer valid, and
// the next LoadSettings reads the file again.
void ResetSettingsForTest() { State() = Loaded{}; }

}  // namespace dos
