#pragma once
// The Y command: sets the DOS attributes of the entry at the file pointer
// (SINGLE-FILE mode) or of every entry with the chosen tag mark (MULTI-FILE mode)
// from the letters A, H, R and S.

#include <cstdint>

#include "table/command_context.h"

namespace fw {

/// The attribute value for a typed answer: the letters' distances from A are
/// added up (A 0, H 7, R 17, S 18; other characters nothing, a repeated letter
/// twice), and the sum becomes H 0x02, R 0x01, S 0x04, H+R 0x03, H+S 0x06,
/// R+S 0x05, H+R+S 0x07, 19 0x20; any other sum above 0 is the value itself
/// (HH: 14, 0x0E). A sum of 0 gives archive (0x20) when an A was typed, and 0
/// (every bit clear) when none of A, H, R and S was.
uint8_t AttributeValueOf(const char* answer);

/// The Y key: asks "Set file(s) to (A,H,R,S): " (4 characters), then sets the
/// value on the entry at the file pointer, or, in MULTI-FILE mode, after the
/// selection prompt "Set attributes", on every entry with the chosen mark in
/// table order (directories of the untagged set too). Each entry's attribute
/// byte takes the value; where the service refused it, the attributes the file
/// still has, and the message "Cannot set attributes." follows once. Tag marks
/// stay. An empty answer, or no answer to the selection prompt, ends the
/// command.
void SetAttributesCommand(CommandContext& context, int key);

}  // namespace fw
