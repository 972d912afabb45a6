#include "platform/platform.h"

#include <cstdlib>

#include "platform/console.h"
#include "platform/drives.h"
#include "platform/fault_injection.h"
#include "platform/host_calls.h"
#include "platform/name_view.h"
#include "platform/printer.h"
#include "platform/trash.h"

namespace dos {

bool PlatformInit(const std::vector<DriveSpec>& mappings, std::string& error) {
  std::vector<DriveSpec> specs;
  if (const char* env = std::getenv("FILEWARD_DRIVES")) {
    if (!ParseDriveSpecs(env, specs, error)) {
      error.insert(0, "FILEWARD_DRIVES: ");
      return false;
    }
  }
  specs.insert(specs.end(), mappings.begin(), mappings.end());
  const char* case_env = std::getenv("FILEWARD_CASE");
  SetNewNamesUpperCase(case_env && std::string(case_env) == "upper");
  if (!ReadTrashSetting(std::getenv("FILEWARD_TRASH"), error)) return false;
  if (const char* printer = std::getenv("FILEWARD_PRINTER")) SetPrinterTarget(std::string(printer));
  LoadFaultsFromEnvironment();
  std::string cwd;
  // One character, not a literal: GCC 12 at -O3 takes the literal assignment
  // for an overlapping copy (-Wrestrict) and the Release build fails.
  if (!host::CurrentDirectory(cwd)) cwd.assign(1, '/');
  return InitDrives(specs, cwd, error);
}

void Terminate(int code) {
  ConsoleFlush();
  ConsoleSuspend();
  std::exit(code);
}

}  // namespace dos
