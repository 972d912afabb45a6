// Lists the first 1,024 entries of a directory as the directory read does: find
// first and 1,023 find nexts with every attribute asked for.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives.h"
#include "platform/find.h"

// The driver never writes to the console; these stand in when the library is
// built without it.
namespace dos {
__attribute__((weak)) void ConsoleFlush() {}
__attribute__((weak)) void ConsoleSuspend() {}
__attribute__((weak)) void DirectConsoleWrite(std::string_view) {}
__attribute__((weak)) uint8_t DirectConsoleInput() { return '\r'; }
}  // namespace dos

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: find_driver DIR\n");
    return 2;
  }
  std::vector<dos::DriveSpec> specs;
  std::string error;
  if (!dos::ParseDriveSpecs(std::string("D=") + argv[1], specs, error) ||
      !dos::InitDrives(specs, argv[1], error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  dos::FindState fs;
  int n = 0;
  for (int r = dos::FindFirst("D:\\*.*", 0x3F, fs); r == 0 && n < 1024; r = dos::FindNext(fs)) ++n;
  std::printf("%d\n", n);
  return n == 1024 ? 0 : 1;
}
