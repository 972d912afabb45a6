#include "platform/entry_looks.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>

#include "platform/fault_injection.h"
#include "platform/host_calls.h"

namespace dos {
namespace {

// More threads than this gain nothing: the calls then wait on each other in
// the kernel (measured on 1,000 entries of one directory: two threads 1.2 x,
// four 2 x, six or eight slower than four).
constexpr unsigned kMaxThreads = 4;
// Entries a thread takes at a time, and at least per thread started.
constexpr size_t kChunk = 16;
constexpr size_t kPerThread = 32;

struct Numbered {
  EntryLook* look;
  long attr_nth;
  long stat_nth;
};

void LookAt(int dirfd, const Numbered& n) {
  EntryLook& l = *n.look;
  if (l.read_attr) {
    l.attr_n = host::GetDosAttribAtAs(n.attr_nth, dirfd, l.name, l.attr, sizeof l.attr);
    l.attr_err = l.attr_n < 0 ? errno : 0;
  }
  l.stat_rc = host::StatAtAs(n.stat_nth, dirfd, l.name, l.st);
  l.stat_err = l.stat_rc != 0 ? errno : 0;
}

}  // namespace

void LooksAhead::Make(int dirfd, std::vector<EntryLook> looks) {
  Drop();
  looks_ = std::move(looks);
  next_ = 0;
  const size_t count = looks_.size();
  if (count == 0) return;
  long attrs = 0;
  for (const EntryLook& l : looks_) attrs += l.read_attr ? 1 : 0;
  // One after the other, each entry's attribute read would come before its
  // status: per kind, the numbers go in the order of the entries.
  long attr_nth = attrs > 0 ? ReserveCalls(HostCall::kXattr, attrs) : 0;
  long stat_nth = ReserveCalls(HostCall::kStat, static_cast<long>(count));
  std::vector<Numbered> work(count);
  for (size_t i = 0; i < count; ++i) {
    work[i] = {&looks_[i], looks_[i].read_attr ? attr_nth : 0, stat_nth++};
    if (looks_[i].read_attr) ++attr_nth;
  }

  std::atomic<size_t> taken{0};
  auto run = [&] {
    for (;;) {
      const size_t from = taken.fetch_add(kChunk, std::memory_order_relaxed);
      if (from >= count) return;
      const size_t to = std::min(count, from + kChunk);
      for (size_t i = from; i < to; ++i) LookAt(dirfd, work[i]);
    }
  };
  unsigned threads = 1;
  if (count >= kLooksForThreads) {
    threads = std::min({kMaxThreads, host::UsableProcessors(),
                        static_cast<unsigned>(count / kPerThread)});
  }
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(run);
    } catch (const std::system_error&) {
      break;  // the host starts no more threads: the rest is done here
    }
  }
  run();
  for (std::thread& h : helpers) h.join();
}

EntryLook* LooksAhead::At(size_t pos) {
  if (next_ >= looks_.size()) return nullptr;
  if (looks_[next_].pos == pos) return &looks_[next_++];
  // The search passed over a look it had asked for (the view changed under
  // it): the looks after it carry numbers that calls made one after the other
  // would not have had, so all of them go.
  if (looks_[next_].pos < pos) Drop();
  return nullptr;
}

void LooksAhead::GiveBack(EntryLook& look) {
  if (look.read_attr && !look.attr_taken) {
    ReturnCalls(HostCall::kXattr, 1);
    look.attr_taken = true;
  }
  if (!look.stat_taken) {
    ReturnCalls(HostCall::kStat, 1);
    look.stat_taken = true;
  }
}

void LooksAhead::Drop() {
  // A look handed out by At may be half taken (its attribute used, its status
  // not: a critical error came between); those after it are not taken at all.
  for (size_t i = next_ > 0 ? next_ - 1 : 0; i < looks_.size(); ++i) GiveBack(looks_[i]);
  looks_.clear();
  next_ = 0;
}

}  // namespace dos
