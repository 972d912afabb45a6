#pragma once
// The six work-file handle slots. Commands that open files keep their handles here
// and only here, so that the critical-error clean-up can close them. 0 = empty.

namespace fw {

struct WorkFiles {
  int copy_source = 0;
  int copy_destination = 0;
  int printer = 0;
  int view_file = 0;
  int squeeze_input = 0;
  int squeeze_output = 0;
};

extern WorkFiles g_work_files;

/// Closes every slot that holds an open file, in the order above, and empties it.
/// Nothing is reported, deleted or truncated; an output that was to replace an
/// older file is dropped unfinished (dos::FileAbandon), so the older file stays.
void CriticalErrorCleanup();

/// The shared 21,000-byte work buffer, used by one command at a time.
constexpr int kWorkBufferSize = 21000;
extern unsigned char g_work_buffer[kWorkBufferSize];

/// The stop flag that copy, find, hunt and print share to end their own loops.
extern bool g_stop_flag;

}  // namespace fw
