#include "platform/entry_looks.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>

#include "platform/host_calls.h"

namespace dos {
namespace {

// More threads than this gain nothing: the calls then wait on each other in
// the kernel (measured on 1,000 entries of one directory: two threads 1.2 x,
// four 2 x, six no faster, eight slower).
constexpr unsigned kMaxThreads = 4;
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

}  // namespace

void LooksAhead::Make(int dirfd, std::vector<EntryLook> looks) {
  looks_ = std::move(looks);
  next_ = 0;
  const size_t count = looks_.size();
  std::atomic<size_t> taken{0};
  auto run = [&] {
    for (;;) {
      const size_t from = taken.fetch_add(kChunk, std::memory_order_relaxed);
      if (from >= count) return;
      const size_t to = std::min(count, from + kChunk);
      for (size_t i = from; i < to; ++i) LookAt(dirfd, looks_[i]);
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
  while (next_ < looks_.size() && looks_[next_].pos < pos) ++next_;
  if (next_ < looks_.size() && looks_[next_].pos == pos) return &looks_[next_++];
  return nullptr;
}

void LooksAhead::Drop() {
  looks_.clear();
  next_ = 0;
}

}  // namespace dos
