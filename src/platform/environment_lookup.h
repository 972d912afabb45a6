#pragma once
// Looking up a variable in the program's environment block, as the program sees
// it (PATH and COMSPEC in DOS form). Used for the invoke path at start-up and for
// COMSPEC when a batch file is run.

#include <string>
#include <string_view>

namespace fw {

/// Searches the whole of `block` ("NAME=value" strings, each ending in NUL, a
/// further NUL at the end) for the first string whose name, the text before its
/// first '=', is `name` (case-sensitive; PATHX is not PATH). True when one was
/// found, with `value` set to the text after that '=' (of any length); false
/// with `value` empty.
bool LookupInEnvironmentBlock(std::string_view block, std::string_view name, std::string& value);

/// LookupInEnvironmentBlock over the platform's environment block.
bool EnvironmentLookup(std::string_view name, std::string& value);

}  // namespace fw
