#pragma once
// Bringing the DOS services layer up and taking the program down.

#include <string>
#include <vector>

namespace dos {

/// Takes the layer's own options out of `args` (--drive MAPPING, --drive=MAPPING; any
/// number), reads FILEWARD_DRIVES, FILEWARD_CASE, FILEWARD_PRINTER,
/// FILEWARD_CHARSET and the fault seam, and sets up the drives (not the console:
/// see ConsoleInit). The
/// other words stay in `args`, in order. Returns false with a one-line `error` for
/// a bad drive mapping or a missing drive root.
bool PlatformInit(std::vector<std::string>& args, std::string& error);

/// 4Ch: flushes the console, restores the terminal and ends the process.
[[noreturn]] void Terminate(int code);

}  // namespace dos
