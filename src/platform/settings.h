#pragma once
// The program's settings: the FILEWARD_ variables of the environment, and the
// same names in the user's settings file, so that a setting need not be typed
// again in every shell. The environment wins over the file (a setting can be
// changed for one run), and the --drive mappings of the command line come
// after both.
//
// The file is $XDG_CONFIG_HOME/fileward/config, else ~/.config/fileward/config:
// one NAME=value a line, blank lines and lines whose first non-blank character
// is '#' ignored. Blanks around the name and the value are dropped; the value is
// otherwise taken as it stands (no quotes, no escapes).

#include <string>
#include <string_view>
#include <vector>

namespace dos {

/// Where a setting's value came from.
enum class SettingSource { kNone, kEnvironment, kFile, kProfile };

struct SettingValue {
  std::string name;
  std::string value;
  SettingSource source = SettingSource::kNone;
  std::string where;  // "PATH:LINE" for a value from the file, else empty
};

/// Every setting the program reads, in the order --settings lists them.
const std::vector<std::string_view>& SettingNames();

/// The settings file's path: $XDG_CONFIG_HOME/fileward/config when that
/// variable holds an absolute path, else $HOME/.config/fileward/config; empty
/// when neither is known.
std::string SettingsFilePath();

/// Reads the settings from `text`, the contents of the file at `path` (used in
/// the errors). False with `error` as "PATH:LINE: reason" for a line that is no
/// NAME=value, names no setting of the program, sets a name a second time, or
/// gives FILEWARD_PROFILE a value it does not know.
bool ParseSettingsText(std::string_view text, const std::string& path,
                       std::vector<SettingValue>& out, std::string& error);

/// Reads the settings file (a missing one is no error) and the environment,
/// once, before anything asks for a setting. False with a one-line `error`
/// naming the file for a file that cannot be read, is not a regular file, is
/// writable by other users or not owned by the user (a setting names programs
/// that the program runs), is larger than 64 KiB, or holds a bad line; or for a
/// FILEWARD_PROFILE of the environment that is not known.
bool LoadSettings(std::string& error);

/// The value of setting `name`: from the environment, else from the file, else
/// from FILEWARD_PROFILE's profile; nullptr when none gives one.
const char* Setting(std::string_view name);

/// Reads a setting of two values: unset or `off` gives false, `on` true. False
/// with `error` "NAME: 'VALUE' is not ON or OFF (leave it unset for OFF)" for
/// any other value (the caller puts where the value came from before it).
bool ReadSwitch(std::string_view name, const char* value, std::string_view on, std::string_view off,
                bool& result, std::string& error);

/// "PATH:LINE: " when the value of `name` came from the file, else empty.
std::string SettingWhere(std::string_view name);

/// "NAME: " for a value of the environment, "PATH:LINE: NAME: " for one of
/// the file: the start of an error about the value of `name`.
std::string SettingPrefix(std::string_view name);

/// Each setting with its value and source, in the order of SettingNames.
std::vector<SettingValue> AllSettings();

/// Forgets what LoadSettings read, for tests.
void ResetSettingsForTest();

}  // namespace dos
