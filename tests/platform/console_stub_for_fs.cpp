// Temporary stand-ins for the console so the file-system tests link before the
// console lands. Weak, so the real console wins as soon as it is there.
#include <cstdint>
#include <string_view>

namespace dos {
__attribute__((weak)) void ConsoleFlush() {}
__attribute__((weak)) void ConsoleSuspend() {}
__attribute__((weak)) void DirectConsoleWrite(std::string_view) {}
__attribute__((weak)) uint8_t DirectConsoleInput() { return '\r'; }
}  // namespace dos
