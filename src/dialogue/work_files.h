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

/// Owns one slot of g_work_files for a command's scope. What the slot holds when
/// the scope ends by a return is closed then (an output abandoned, see below) and
/// the slot emptied, so no way out of a command leaves a handle open. When a
/// critical error unwinds through the scope the slot is left as it is: the report
/// the command loop shows next tells a printer failure by the printer slot, and
/// its clean-up (CriticalErrorCleanup) then closes the slots in their fixed order.
/// A close at the return may itself raise a critical error, which then goes on to
/// the command loop as one from the command's last call would.
class SlotGuard {
 public:
  /// What a return does with a handle still in the slot: an input is closed; an
  /// output is abandoned (dos::FileAbandon), as it becomes whole only through
  /// an explicit Close.
  enum class AtReturn { kClose, kAbandon };

  explicit SlotGuard(int& slot, AtReturn at_return = AtReturn::kClose);
  ~SlotGuard() noexcept(false);
  SlotGuard(const SlotGuard&) = delete;
  SlotGuard& operator=(const SlotGuard&) = delete;

  /// Puts the result of an open or create into the slot: true for a handle;
  /// false for -1 (a failed call), and the slot stays empty.
  bool Hold(int handle);

  /// Empties the slot, then closes what it held (dos::FileClose): 0, or -1 when
  /// the close fails. 0 without a call when the slot is empty or holds -1 (a
  /// failed open kept as it came, as the printer's is).
  int Close();

  /// As Close, through dos::FileAbandon: an output left unfinished.
  int Abandon();

  /// As Close, through dos::FileFinish: an output that is dropped when its
  /// close fails.
  int Finish();

  /// As Close, through dos::FileDiscard: an output stopped or failed half way,
  /// dropped (a new file deleted from the directory it was made in, an older
  /// file it was to replace left as it was).
  int Discard();

 private:
  // Empties the slot, then ends what it held with `close`.
  int Empty(int (*close)(int handle));

  int& slot_;
  AtReturn at_return_;
  int exceptions_;  // std::uncaught_exceptions() at the start of the scope
};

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
