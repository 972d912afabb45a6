#include "platform/platform.h"

#include <cstdlib>

#include "platform/console.h"
#include "platform/drives.h"
#include "platform/fault_injection.h"
#include "platform/host_calls.h"
#include "platform/name_view.h"
#include "platform/printer.h"

namespace dos {

bool PlatformInit(std::vector<std::string>& args, std::string& error) {
  std::vector<DriveSpec> specs;
  if (const char* env = std::getenv("FILEWARD_DRIVES")) {
    if (!ParseDriveSpecs(env, specs, error)) return false;
  }
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string mapping;
    if (a == "--drive") {
      if (i + 1 >= args.size()) {
        error = "--drive needs a drive mapping such as D=/srv/data";
        return false;
      }
      mapping = args[++i];
    } else if (a.rfind("--drive=", 0) == 0) {
      mapping = a.substr(8);
    } else {
      rest.push_back(a);
      continue;
    }
    if (!ParseDriveSpecs(mapping, specs, error)) return false;
  }
  args = std::move(rest);
  const char* case_env = std::getenv("FILEWARD_CASE");
  SetNewNamesUpperCase(case_env && std::string(case_env) == "upper");
  if (const char* printer = std::getenv("FILEWARD_PRINTER")) SetPrinterTarget(std::string(printer));
  LoadFaultsFromEnvironment();
  std::string cwd;
  if (!host::CurrentDirectory(cwd)) cwd = "/";
  return InitDrives(specs, cwd, error);
}

void Terminate(int code) {
  ConsoleFlush();
  ConsoleSuspend();
  std::exit(code);
}

}  // namespace dos
