#pragma once
// Items of work run side by side in worker processes, their results taken in
// the order of the items: the command line's squeeze and unsqueeze of many
// files. Each item runs in a process of its own, forked from the program just
// before the item starts, so it sees the program exactly as it stood then and
// shares nothing with the items beside it: no buffer, no table, no handle, no
// fault-injection count. What an item gives back is a status and bytes (its
// texts, to be shown by the program in the order of the items).
//
// The plumbing (fork, pipes, poll, wait) is no DOS service and does not count
// as a host call of the fault-injection seam, so the calls an item makes are
// counted from where the program's own count stood when the item started.
//
// A worker dies with the program (it is sent SIGTERM when the program ends
// first), so a signal that ends the program ends the items under way as it
// would end a single one.

#include <functional>
#include <string>

namespace dos {

/// The processors this process may run on (at least 1).
int ProcessorCount();

/// What an item gave back.
struct WorkerResult {
  int status = 0;     // the item's own status, 0 to 255
  std::string bytes;  // what it gave back
  bool lost = false;  // the worker ended without giving its result (killed)
};

struct WorkerItems {
  int count = 0;    // items 0 to count - 1
  int workers = 1;  // at most this many at once
  /// Runs item `i` (in a worker): its status 0 to 255 and the bytes it gives
  /// back in `bytes`.
  std::function<int(int i, std::string& bytes)> work;
  /// Takes item `i`'s result, in the order of the items, on the program's own
  /// thread; false to start no further item (those already started still end
  /// and are taken).
  std::function<bool(int i, const WorkerResult& result)> take;
  /// Whether item `later` must not start while the earlier item `earlier` is
  /// under way (they write the same file); none when empty.
  std::function<bool(int later, int earlier)> must_follow;
  /// Runs in the program once for each item, in the order of the items, before
  /// it is asked whether item `i` must follow another and before it starts
  /// (its preparation, which may make host calls).
  std::function<void(int i)> prepare;
};

/// Runs the items as described above. An item that cannot be given a process
/// (the host refuses a fork or a pipe) runs in the program itself, once the
/// items under way have ended.
void RunWorkerItems(const WorkerItems& items);

}  // namespace dos
