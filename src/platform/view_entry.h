#pragma once
// One entry of a directory's name view, and how its host name and its DOS name
// relate: which host names are DOS names as they stand, and which host name a new
// entry gets for its DOS name.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/dos_name.h"

namespace dos {

struct ViewEntry {
  Name11 dos;             // the DOS name, 11-byte form
  uint8_t flags = 0;      // kEntry* bits
  uint32_t host_off = 0;  // host name: NUL-terminated, in the view's arena
};
static_assert(sizeof(ViewEntry) == 16);

enum : uint8_t {
  kEntryDir = 0x01,        // the host says it is a directory
  kEntryNotDir = 0x02,     // the host says it is not (neither bit: ask stat)
  kEntryGone = 0x04,       // tombstone: the name stays reserved, names nothing
  kEntryHostLower = 0x08,  // host name = DOS name in lower case, not in the arena
  kEntryHostUpper = 0x10,  // host name = DOS name as it is, not in the arena
  kEntryNeedAlias = 0x20,  // used while building
  kEntryAssigned = 0x40,   // used while building
  kEntryScratch = 0x80,    // used while building
};

/// The host name is the DOS name in one case and is kept in no arena.
constexpr uint8_t kEntrySpelled = kEntryHostLower | kEntryHostUpper;

/// Byte order of two 11-byte names without a call out to memcmp: the sort of a
/// big directory spends most of its time here.
inline uint64_t NameHead(const Name11& n) {
  uint64_t v;
  std::memcpy(&v, n.data(), 8);
  return __builtin_bswap64(v);
}
inline uint32_t NameTail(const Name11& n) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(n[8])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(n[9])) << 8) |
         static_cast<unsigned char>(n[10]);
}
inline bool SameName(const Name11& a, const Name11& b) {
  return NameHead(a) == NameHead(b) && NameTail(a) == NameTail(b);
}
inline bool NameLess(const Name11& a, const Name11& b) {
  const uint64_t ha = NameHead(a), hb = NameHead(b);
  return ha != hb ? ha < hb : NameTail(a) < NameTail(b);
}

/// One pass over a host name: true when, upper-cased, it is a legal 8.3 name that
/// is not a device; `out` gets its 11-byte form and `spelling` kEntryHostLower or
/// kEntryHostUpper when the host name is that name in lower or upper case, 0 when
/// it is neither. False leaves `out` and `spelling` unspecified.
bool LegalName(const char* host_name, Name11& out, uint8_t& spelling);

/// The host name of an entry whose host name is its DOS name in one case
/// (`spelling` one of kEntryHostLower, kEntryHostUpper).
std::string SpelledHostName(const Name11& dos, uint8_t spelling);

/// FILEWARD_CASE=upper: new host names keep the DOS name's upper case.
void SetNewNamesUpperCase(bool upper);

/// The host name for a new entry called `dos_name` ("REPORT.TQT" -> "report.tqt").
std::string HostNameForNew(std::string_view dos_name);

}  // namespace dos
