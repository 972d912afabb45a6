/*
 * Turns an environment setting into one process-wide time, which stays -1 unless the load parses a
 * clock.
 */
#include "platform/fixed_clock.h"

#include <cstdio>
#include <ctime>

#include "platform/host_calls.h"

namespace dos {
namespace {

int64_t g_fixed_clock = -1;

}  // namespace

int64_t FixedClock() { return g_fixed_clock; }

void LoadFixedClockFromEnvironment() {
#ifdef FILEWARD_FAULT_SEAM
  const char* clock = host::EnvironmentValue("FILEWARD_CLOCK");
  if (clock == nullptr) return;
  std::tm tm{};
  char tail = 0;
  // Trailing text fills `tail` and makes the count 7, so "2024-03-05 10:20:30Z" is ignored.
  if (std::sscanf(clock, "%4d-%2d-%2d %2d:%2d:%2d%c", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                  &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &tail) == 6) {
    // `tm` counts years from 1900 and months from 0: 2024-03 becomes 124 and 2.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    g_fixed_clock = static_cast<int64_t>(::timegm(&tm));
  }
#endif
}

}  // namespace dos
