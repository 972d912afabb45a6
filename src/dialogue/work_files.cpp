#include "dialogue/work_files.h"

#include <exception>

#include "platform/critical_error.h"
#include "platform/file_layer.h"

namespace fw {

WorkFiles g_work_files;
unsigned char g_work_buffer[kWorkBufferSize];
bool g_stop_flag = false;

SlotGuard::SlotGuard(int& slot, AtReturn at_return)
    : slot_(slot), at_return_(at_return), exceptions_(std::uncaught_exceptions()) {}

SlotGuard::~SlotGuard() noexcept(false) {
  // Unwinding: the clean-up after the report closes the slot (see the header).
  if (std::uncaught_exceptions() > exceptions_) return;
  if (at_return_ == AtReturn::kAbandon) {
    Abandon();
  } else {
    Close();
  }
}

bool SlotGuard::Hold(int handle) {
  if (handle < 0) return false;
  slot_ = handle;
  return true;
}

int SlotGuard::Empty(int (*close)(int handle)) {
  // The close frees the handle whatever it answers, a critical error included:
  // emptied first, the slot never leads the clean-up to that number again (by
  // then it may stand for another file).
  const int handle = slot_;
  slot_ = 0;
  return handle > 0 ? close(handle) : 0;
}

int SlotGuard::Close() { return Empty(dos::FileClose); }

int SlotGuard::Abandon() { return Empty(dos::FileAbandon); }

int SlotGuard::Finish() { return Empty(dos::FileFinish); }

int SlotGuard::Discard() { return Empty(dos::FileDiscard); }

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
