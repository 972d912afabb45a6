#include "platform/replacement_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "platform/critical_error.h"
#include "platform/host_calls.h"
#include "platform/terminal_mode.h"

namespace dos {
namespace {

// The copy and the squeeze output are the only files written at one time; the
// table leaves room to spare.
constexpr int kSlots = 4;
constexpr char kPrefix[] = ".fileward-";
constexpr int kRandomLetters = 6;
constexpr int kTries = 64;

struct Slot {
  volatile sig_atomic_t used = 0;
  int dirfd = -1;
  char name[NAME_MAX + 1] = {};
};
Slot g_slots[kSlots];

// Every signal held off while a slot changes, so that a handler never sees a
// path half written, nor a temporary that exists but is not registered.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    host::SignalMask(SIG_BLOCK, &all, &old_);
  }
  ~SignalsHeld() { host::SignalMask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// Letters for a temporary name. They need not be secret, only unlikely to meet
// one another: O_EXCL settles any meeting.
char RandomLetter() {
  static uint64_t state = [] {
    const auto now = host::MonotonicNow().time_since_epoch().count();
    return static_cast<uint64_t>(now) ^ reinterpret_cast<uintptr_t>(&state) ^ 0x9e3779b97f4a7c15u;
  }();
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  return kLetters[state % (sizeof kLetters - 1)];
}

void Unregister(Replacement& r) {
  if (r.slot >= 0) g_slots[r.slot].used = 0;
  r.slot = -1;
  host::CloseDir(r.dirfd);
  r.dirfd = -1;
}

// Drops a temporary that was just made, keeping errno for the caller.
void DropNew(Replacement& r, int fd) {
  const int err = errno;
  host::Close(fd);
  AbandonReplacement(r);
  errno = err;
}

}  // namespace

int BeginReplacement(int dirfd, const std::string& target, const std::string& target_name,
                     const struct stat* old, Replacement& r) {
  r = Replacement{};
  const size_t cut = target.find_last_of('/');
  if (cut == std::string::npos || dirfd < 0) return -1;
  const std::string dir = target.substr(0, cut);
  int slot = 0;
  while (slot < kSlots && g_slots[slot].used) ++slot;
  if (slot == kSlots) return -1;
  GuardEndingSignals();

  int fd = -1;
  {
    const SignalsHeld held;
    const int own = host::DupQuiet(dirfd);
    if (own < 0) return -1;
    for (int attempt = 0; attempt < kTries && fd < 0; ++attempt) {
      std::string name = kPrefix;
      for (int i = 0; i < kRandomLetters; ++i) name += RandomLetter();
      // A file with an old file's permissions is made private first and given
      // them once its owner is right.
      fd = host::OpenAt(own, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, old ? 0600 : 0666, true);
      if (fd >= 0) {
        r.temp_name = std::move(name);
      } else if (errno != EEXIST) {
        break;
      }
    }
    if (fd >= 0) {
      g_slots[slot].dirfd = own;
      std::memcpy(g_slots[slot].name, r.temp_name.c_str(), r.temp_name.size() + 1);
      g_slots[slot].used = 1;
      r.slot = slot;
      r.dirfd = own;
      r.temporary = dir + "/" + r.temp_name;
    } else {
      const int err = errno;
      host::CloseDir(own);
      errno = err;
    }
  }
  if (fd < 0) {
    // No room for a new entry, no write permission in the directory: the write
    // goes in place. Only the critical errors end the command.
    host::DosError(HostOpKind::kCreate);
    return -1;
  }
  r.target = target;
  r.target_name = target_name;
  if (old != nullptr) {
    struct stat now;
    if (host::FstatQuiet(fd, now) != 0) {
      DropNew(r, fd);
      return -1;
    }
    // A file another user owns stays theirs: where the host will not let us
    // give it to them, a replacement would take it over, so it is written in
    // place instead.
    if ((now.st_uid != old->st_uid || now.st_gid != old->st_gid) &&
        host::FileChown(fd, old->st_uid, old->st_gid) != 0) {
      DropNew(r, fd);
      host::DosError(HostOpKind::kWrite);
      return -1;
    }
    if (host::FileChmod(fd, old->st_mode & 07777) != 0) {
      DropNew(r, fd);
      host::DosError(HostOpKind::kWrite);
      return -1;
    }
  }
  return fd;
}

int FinishReplacement(Replacement& r) {
  const SignalsHeld held;
  if (host::RenameReplacingAt(r.dirfd, r.temp_name, r.target_name) == 0) {
    Unregister(r);
    return 0;
  }
  const int err = errno;
  host::UnlinkAtQuiet(r.dirfd, r.temp_name.c_str());
  Unregister(r);
  errno = err;
  return -1;
}

void AbandonReplacement(Replacement& r) {
  if (r.slot < 0) return;
  const SignalsHeld held;
  host::UnlinkAtQuiet(r.dirfd, r.temp_name.c_str());
  Unregister(r);
}

void RemoveTemporariesOnSignal() {
  for (Slot& s : g_slots) {
    if (s.used) host::UnlinkAtQuiet(s.dirfd, s.name);
  }
}

}  // namespace dos
