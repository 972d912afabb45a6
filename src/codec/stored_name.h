#pragma once
// Which stored names the unsqueezer accepts as names. A squeezed file comes
// from outside, and its stored name becomes the output's name in the output
// directory, so a name that could point anywhere else is refused. Whether a
// name is a device is the platform's to say (the Q command asks it).

#include <string_view>

namespace fw::sq {

/// True when `name` is a plain file name: not empty, not "." or "..", no '\',
/// '/' or ':', no control character (00-1F, 7F), and at most 63 characters.
bool IsAllowedStoredName(std::string_view name);

}  // namespace fw::sq
