/*
 * Packs a host time into the DOS date and time words; a time the host cannot convert gets the
 * earliest date.
 */
#include "platform/dos_time.h"

#include "platform/host_calls.h"

namespace dos {

DosDateTime ToDosDateTime(time_t t) {
  struct tm tm {};
  if (!host::LocalTime(t, tm)) return DosDateTime{(0 << 9) | (1 << 5) | 1, 0};
  int year = tm.tm_year + 1900;
  if (year < 1980) return DosDateTime{(1 << 5) | 1, 0};
  if (year > 2107) {
    return DosDateTime{static_cast<uint16_t>((127 << 9) | (12 << 5) | 31),
                       static_cast<uint16_t>((23 << 11) | (59 << 5) | 29)};
  }
  DosDateTime d;
  // tm_mon counts from 0 but DOS months from 1: 1991-05-17 packs 11, 5 and 17 into 5809.
  d.date = static_cast<uint16_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  int sec = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second stays in its minute
  d.time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (sec / 2));
  return d;
}

}  // namespace dos
