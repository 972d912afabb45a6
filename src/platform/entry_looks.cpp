#include "platform/entry_looks.h"

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "platform/host_calls.h"

namespace dos {
namespace {

// More threads than this gain nothing: the calls then wait on each other in
// the kernel (measured on 1,000 entries of one directory: two threads 1.2 x,
// four 2 x, six no faster, eight slower).
constexpr unsigned kMaxThreads = 4;
// Fewer looks than this are made on the caller's thread alone.
constexpr size_t kLooksForThreads = 64;
// Entries a thread takes at a time, and at least per thread started.
constexpr size_t kChunk = 16;
constexpr size_t kPerThread = 32;

void LookAt(int dirfd, EntryLook& l) {
  if (l.read_attr) {
    l.attr_n = host::GetDosAttribAtQuiet(dirfd, l.name, l.attr, sizeof l.attr);
    l.attr_err = l.attr_n < 0 ? errno : 0;
  }
  l.stat_rc = host::StatAtQuietFollow(dirfd, l.name, l.st);
  l.stat_err = l.stat_rc != 0 ? errno : 0;
}

// The looks to make, shared by the threads, each taking kChunk at a time.
struct Work {
  int dirfd;
  EntryLook* looks;
  size_t count;
  std::atomic<size_t> taken;
};

void* RunWork(void* arg) {
  Work& w = *static_cast<Work*>(arg);
  for (;;) {
    const size_t from = w.taken.fetch_add(kChunk, std::memory_order_relaxed);
    if (from >= w.count) return nullptr;
    const size_t to = std::min(w.count, from + kChunk);
    for (size_t i = from; i < to; ++i) LookAt(w.dirfd, w.looks[i]);
  }
}

}  // namespace

void LooksAhead::Make(int dirfd, std::vector<EntryLook> looks) {
  looks_ = std::move(looks);
  next_ = 0;
  Work work{dirfd, looks_.data(), looks_.size(), {0}};
  unsigned threads = 1;
  if (work.count >= kLooksForThreads) {
    threads = std::min({kMaxThreads, static_cast<unsigned>(host::AvailableProcessors()),
                        static_cast<unsigned>(work.count / kPerThread)});
  }
  pthread_t helpers[kMaxThreads];
  unsigned started = 0;
  while (started + 1 < threads && host::StartSmallThread(&RunWork, &work, helpers[started]))
    ++started;  // a thread the host will not start leaves its share to the others
  RunWork(&work);
  for (unsigned t = 0; t < started; ++t) host::JoinThread(helpers[t]);
}

EntryLook* LooksAhead::At(size_t pos) {
  while (next_ < looks_.size() && looks_[next_].pos < pos) ++next_;
  if (next_ < looks_.size() && looks_[next_].pos == pos) return &looks_[next_++];
  return nullptr;
}

void LooksAhead::Drop() {
  looks_.clear();
  next_ = 0;
}

}  // namespace dos
