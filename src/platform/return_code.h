#pragma once
// The return code of the last child program, for service 4Dh. Set by the
// program-execution service when a child ends.

namespace dos {

/// Records the exit code of the child that just ended (0 to 255).
void SetLastReturnCode(int code);

/// The code recorded last; 0 before any child ran.
int LastReturnCode();

}  // namespace dos
