#include "platform/dos_regs.h"

#include <algorithm>

#include "platform/directories.h"
#include "platform/return_code.h"

namespace dos {
namespace {

int g_return_code = 0;

// Service 36h describes a disk as clusters of sectors. Pick the smallest cluster
// that lets the total fit 16 bits, so small disks come out exact and big ones
// stop at the largest 32-bit figure the registers can carry.
void DiskFreeRegisters(int drive, DosRegs& r) {
  DiskFreeSpace fs = GetDiskFreeSpace(drive);
  if (!fs.valid) {
    r.ax = 0xFFFF;
    r.bx = r.cx = r.dx = 0;
    return;
  }
  constexpr uint64_t kSector = 512;
  uint64_t spc = 1;
  while (spc < 128 && fs.total_bytes / (kSector * spc) > 0xFFFF) spc *= 2;
  uint64_t cluster = kSector * spc;
  uint64_t total = std::min<uint64_t>(fs.total_bytes / cluster, 0xFFFF);
  uint64_t free = std::min<uint64_t>(fs.free_bytes / cluster, total);
  r.ax = static_cast<uint16_t>(spc);
  r.cx = static_cast<uint16_t>(kSector);
  r.dx = static_cast<uint16_t>(total);
  r.bx = static_cast<uint16_t>(free);
}

}  // namespace

void SetLastReturnCode(int code) { g_return_code = code & 0xFF; }
int LastReturnCode() { return g_return_code; }

void DosCall(uint8_t intno, DosRegs& r) {
  r.carry = 0;
  uint8_t fn = static_cast<uint8_t>(r.ax >> 8);
  if (intno != 0x21) fn = 0;
  switch (fn) {
    case 0x0E:
      r.ax = static_cast<uint16_t>((r.ax & 0xFF00) | (SelectDisk(r.dx & 0xFF) & 0xFF));
      return;
    case 0x19:
      r.ax = static_cast<uint16_t>((r.ax & 0xFF00) | (GetCurrentDisk() & 0xFF));
      return;
    case 0x30:
      r.ax = 0x0005;  // 5.0: major in AL, minor in AH
      r.bx = 0;
      r.cx = 0;
      return;
    case 0x36:
      DiskFreeRegisters(r.dx & 0xFF, r);
      return;
    case 0x4D:
      r.ax = static_cast<uint16_t>(g_return_code & 0xFF);  // AH 0: ended normally
      return;
    default:
      r.ax = 1;
      r.carry = 1;
      return;
  }
}

}  // namespace dos
