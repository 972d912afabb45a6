#pragma once
// DOS date and time words from host times.

#include <cstdint>
#include <ctime>

namespace dos {

struct DosDateTime {
  uint16_t date = 0;  // bits 15-9 years since 1980, 8-5 month, 4-0 day
  uint16_t time = 0;  // bits 15-11 hours, 10-5 minutes, 4-0 seconds / 2
};

/// The host time `t` in local time, seconds rounded down to even, clamped to
/// 1980-01-01 00:00:00 .. 2107-12-31 23:59:58.
DosDateTime ToDosDateTime(time_t t);

}  // namespace dos
