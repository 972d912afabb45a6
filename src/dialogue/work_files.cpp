#include "dialogue/work_files.h"

#include "platform/critical_error.h"
#include "platform/file_layer.h"

namespace fw {

WorkFiles g_work_files;
unsigned char g_work_buffer[kWorkBufferSize];
bool g_stop_flag = false;

void CriticalErrorCleanup() {
  // Closing only: a partly written new output stays on disk as far as it got.
  // An output that was to replace an older file is dropped instead, and the
  // older file stays: it wins over a part. The file layer passes over 0 (an
  // empty slot) and the standard handles.
  int* slots[] = {&g_work_files.copy_source,   &g_work_files.copy_destination,
                  &g_work_files.printer,       &g_work_files.view_file,
                  &g_work_files.squeeze_input, &g_work_files.squeeze_output};
  for (int* slot : slots) {
    try {
      if (*slot != 0 && dos::IsOpen(*slot)) dos::FileAbandon(*slot);
    } catch (const dos::CriticalError&) {
      // The device failed again while closing; the handle is given up all the
      // same, and the report already on the screen says what went wrong.
    }
    *slot = 0;
  }
}

}  // namespace fw
