/*
 * Keeps whether progress lines are shown, off until set, and supplies the time they go by: the
 * host's monotonic clock or, in fault-seam builds given a step, a counter.
 */
#include "platform/progress_setting.h"

#include <cstdlib>
#include <string_view>

#include "platform/host_calls.h"
#include "platform/settings.h"

namespace dos {
namespace {

bool g_progress_on = false;

#ifdef FILEWARD_FAULT_SEAM
// The step of the test clock in ms, 0 for the real clock; -1 until read.
long g_step_ms = -1;
std::chrono::steady_clock::time_point g_test_now{};

long StepMs() {
  if (g_step_ms >= 0) return g_step_ms;
  // Stored before parsing, so a missing, malformed, zero or too large value leaves the real clock
  // and the variable is looked up once.
  g_step_ms = 0;
  if (const char* text = host::EnvironmentValue("FILEWARD_PROGRESS_STEP_MS")) {
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && ms > 0 && ms <= 3600000) g_step_ms = ms;
  }
  return g_step_ms;
}
#endif

}  // namespace

bool ReadProgressSetting(const char* value, std::string& error) {
  bool on = false;
  if (!ReadSwitch("FILEWARD_PROGRESS", value, "on", "off", on, error)) return false;
  g_progress_on = on;
  return true;
}

bool ProgressEnabled() { return g_progress_on; }

void SetProgressEnabled(bool on) { g_progress_on = on; }

std::chrono::steady_clock::time_point ProgressNow() {
#ifdef FILEWARD_FAULT_SEAM
  if (const long step = StepMs(); step > 0) {
    // Moves on before returning: with a step of 400 the first readings are 400, 800 and 1200 ms.
    g_test_now += std::chrono::milliseconds(step);
    return g_test_now;
  }
#endif
  return host::MonotonicNow();
}

}  // namespace dos
