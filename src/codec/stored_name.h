#pragma once
// Which stored names the unsqueezer accepts. A squeezed file comes from outside,
// and its stored name becomes the output's name in the output directory, so a
// name that could point anywhere else is refused.

#include <string_view>

namespace fw::sq {

/// True when `name` is a plain file name: not empty, not "." or "..", no '\',
/// '/' or ':', no control character (00-1F, 7F), at most 63 characters, and
/// not a DOS device (CON, PRN, NUL, AUX, COM1-4, LPT1-4, CLOCK$, with or
/// without an extension).
bool IsAllowedStoredName(std::string_view name);

}  // namespace fw::sq
