#pragma once
// The register block of the generic DOS call, for the services that pass only
// numbers in registers. Services that pass texts or buffers have typed wrappers
// (drives.h, directories.h, find.h, file_layer.h, console.h, exec.h).

#include <cstdint>

namespace dos {

/// 16-bit registers and the carry and zero flags (1 = set). The function number
/// goes in the high byte of ax. ds = 0xFFFF means the program's own data.
struct DosRegs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, es = 0, ds = 0xFFFF;
  uint8_t carry = 0, zero = 0;
};

/// Issues interrupt `intno` (always 0x21) with `r` and writes every register and
/// both flags back. Provided: 0Eh select disk, 19h current disk, 30h version,
/// 36h disk free space (32-bit products, as DOS gives them), 4Dh return code.
/// Any other function sets carry with ax = 1 (invalid function).
void DosCall(uint8_t intno, DosRegs& r);

}  // namespace dos
