#include "platform/host_transfer.h"

#include <algorithm>
#include <cerrno>

#include "platform/host_calls.h"

namespace dos {

namespace {

// A failed host write as a result: its errno, or a full disk when the host
// said nothing.
int WriteFailure() { return -(errno > 0 ? errno : ENOSPC); }

}  // namespace

int64_t ReadFromHost(int fd, void* buf, unsigned count) {
  const long n = host::Read(fd, buf, count);
  if (n >= 0) return n;
  return errno > 0 ? -errno : -EIO;
}

int WriteToHost(int fd, const void* buf, unsigned count) {
  const char* p = static_cast<const char*>(buf);
  unsigned done = 0;
  while (done < count) {
    long n = host::Write(fd, p + done, count - done);
    // A server whose file protocol has no word for a full disk (SFTP's is a
    // bare "failure") makes it an I/O error: with no room left for what is to
    // be written, that is a full disk, as a short write.
    if (n < 0 && errno == EIO && host::LacksRoom(fd, std::max<uint64_t>(count - done, kNearlyFull)))
      return -ENOSPC;
    if (n < 0) return WriteFailure();
    if (n == 0) return -ENOSPC;
    done += static_cast<unsigned>(n);
  }
  return 0;
}

int GatherToHost(int fd, struct iovec* pieces, int count) {
  for (;;) {
    while (count > 0 && pieces->iov_len == 0) {
      ++pieces;
      --count;
    }
    if (count == 0) return 0;
    const long n = host::WriteV(fd, pieces, count);
    if (n < 0) return WriteFailure();
    if (n == 0) return -ENOSPC;
    // Past the pieces written whole, and into the one written in part.
    auto left = static_cast<size_t>(n);
    while (count > 0 && left >= pieces->iov_len) {
      left -= pieces->iov_len;
      ++pieces;
      --count;
    }
    if (count > 0) {
      pieces->iov_base = static_cast<char*>(pieces->iov_base) + left;
      pieces->iov_len -= left;
    }
  }
}

}  // namespace dos
