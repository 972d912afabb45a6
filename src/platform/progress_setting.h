#pragma once
// FILEWARD_PROGRESS: whether a long copy, squeeze or unsqueeze shows how far it
// has got (and stops on ESC), and whether the hunt shows its pace instead of a
// line per directory; and the clock those lines are timed by.
// Each function says what it returns on failure.

#include <chrono>
#include <string>

namespace dos {

/// How long a file takes before its progress line appears.
constexpr int kProgressAfterMs = 1000;
/// How often a progress or pace line is drawn again at most.
constexpr int kProgressRedrawMs = 250;

/// Reads the value of FILEWARD_PROGRESS (nullptr when it is not set): "on"
/// turns the lines on, "off" or unset leaves them off. False with a one-line
/// `error` for any other value; the setting is then left as it was.
bool ReadProgressSetting(const char* value, std::string& error);

/// Whether progress and pace lines are shown (FILEWARD_PROGRESS=on).
bool ProgressEnabled();
/// Turns them on or off (the command-line modes turn them off; tests).
void SetProgressEnabled(bool on);

/// The time the progress lines go by: the monotonic clock. Test builds with
/// FILEWARD_PROGRESS_STEP_MS=N take every reading as N ms after the one before
/// instead, so that a test sees a line appear and be redrawn at fixed points.
std::chrono::steady_clock::time_point ProgressNow();

}  // namespace dos
