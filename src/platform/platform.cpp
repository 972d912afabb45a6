#include "platform/platform.h"

#include <utility>

#include "platform/console.h"
#include "platform/drives.h"
#include "platform/fault_injection.h"
#include "platform/fixed_clock.h"
#include "platform/host_calls.h"
#include "platform/long_names.h"
#include "platform/name_view.h"
#include "platform/printer.h"
#include "platform/progress_setting.h"
#include "platform/settings.h"
#include "platform/trash.h"

namespace dos {

bool PlatformInit(const std::vector<DriveSpec>& mappings, std::string& error) {
  LoadFixedClockFromEnvironment();
  LoadFaultsFromEnvironment();  // first: the settings file is read through the seam too
  if (!LoadSettings(error)) return false;
  std::vector<DriveSpec> specs;
  if (const char* drives = Setting("FILEWARD_DRIVES")) {
    if (!ParseDriveSpecs(drives, specs, error)) {
      error.insert(0, SettingPrefix("FILEWARD_DRIVES"));
      return false;
    }
  }
  specs.insert(specs.end(), mappings.begin(), mappings.end());
  const char* case_env = Setting("FILEWARD_CASE");
  SetNewNamesUpperCase(case_env && std::string(case_env) == "upper");
  // The host conveniences, each on or off for the run.
  using SwitchReader = bool (*)(const char* value, std::string& error);
  constexpr std::pair<const char*, SwitchReader> kSwitches[] = {
      {"FILEWARD_TRASH", ReadTrashSetting},
      {"FILEWARD_KEYS", ReadKeysSetting},
      {"FILEWARD_NAMES", ReadNamesSetting},
      {"FILEWARD_PROGRESS", ReadProgressSetting},
  };
  for (const auto& [name, read] : kSwitches) {
    if (!read(Setting(name), error)) {
      error.insert(0, SettingWhere(name));
      return false;
    }
  }
  if (const char* printer = Setting("FILEWARD_PRINTER")) SetPrinterTarget(std::string(printer));
  std::string cwd;
  // One character, not a literal: GCC 12 at -O3 takes the literal assignment
  // for an overlapping copy (-Wrestrict) and the Release build fails.
  if (!host::CurrentDirectory(cwd)) cwd.assign(1, '/');
  return InitDrives(specs, cwd, error);
}

void Terminate(int code) {
  ConsoleFlush();
  ConsoleSuspend();
  host::Exit(code);
}

}  // namespace dos
