#include "platform/attributes.h"

#include <cerrno>
#include <cstdio>
#include <unordered_map>

#include "platform/attribute_store.h"
#include "platform/dos_error.h"
#include "platform/dos_name.h"
#include "platform/drive_table.h"
#include "platform/host_calls.h"

namespace dos {
namespace {

// The bits kept in user.DOSATTRIB. Read-only of a file is its owner write
// permission; read-only of a directory is kept here only, since taking the write
// permission from a host directory would stop files being made in it, which the
// DOS bit never did.
constexpr uint8_t kStoredBits = kAttrHidden | kAttrSystem | kAttrArchive;
constexpr uint8_t kStoredDirBits = kStoredBits | kAttrReadOnly;
// The bits DOS lets a program set; it refuses a value with any other bit.
constexpr uint8_t kChangeableBits = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;

uint8_t StoredMask(bool is_dir) { return is_dir ? kStoredDirBits : kStoredBits; }

// Values set on file systems that cannot keep them, by host path.
std::unordered_map<std::string, uint8_t>& MemoryStore() {
  static std::unordered_map<std::string, uint8_t> store;
  return store;
}

uint8_t Defaults(std::string_view host_name, bool is_dir) {
  uint8_t bits = is_dir ? 0 : kAttrArchive;
  if (!host_name.empty() && host_name[0] == '.') bits |= kAttrHidden;
  return bits;
}

}  // namespace

bool ParseDosAttrib(const char* value, size_t size, uint8_t& bits) {
  if (size < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X')) return false;
  unsigned v = 0;
  size_t i = 2;
  for (; i < size && i < 10; ++i) {
    char c = value[i];
    int d = (c >= '0' && c <= '9')   ? c - '0'
            : (c >= 'a' && c <= 'f') ? c - 'a' + 10
            : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                     : -1;
    if (d < 0) break;
    v = v * 16 + static_cast<unsigned>(d);
  }
  if (i == 2) return false;
  bits = static_cast<uint8_t>(v & kStoredDirBits);
  return true;
}

namespace {

uint8_t StoredBits(int dirfd, const std::string& host_path, std::string_view host_name,
                   bool is_dir) {
  auto& mem = MemoryStore();
  if (!mem.empty()) {
    auto it = mem.find(host_path);
    if (it != mem.end()) return it->second & StoredMask(is_dir);
  }
  char buf[64];
  long n = dirfd >= 0 ? host::GetDosAttribAt(dirfd, std::string(host_name), buf, sizeof buf)
                      : host::GetDosAttrib(host_path, buf, sizeof buf);
  return StoredAttributeBitsRead(host_name, is_dir, n, errno, buf);
}

}  // namespace

bool AttributeBitsInMemory(const std::string& host_path) {
  const auto& mem = MemoryStore();
  return !mem.empty() && mem.find(host_path) != mem.end();
}

uint8_t StoredAttributeBitsRead(std::string_view host_name, bool is_dir, long n, int err,
                                const char* value) {
  uint8_t bits = 0;
  if (n >= 0 && ParseDosAttrib(value, static_cast<size_t>(n), bits))
    return bits & StoredMask(is_dir);
  if (n < 0 && err != ENODATA && err != ENOTSUP && err != ERANGE && err != EPERM && err != ENOENT) {
    errno = err;
    host::DosError(HostOpKind::kRead);  // the critical ones throw
  }
  return Defaults(host_name, is_dir);
}

uint8_t StoredAttributeBits(const std::string& host_path, std::string_view host_name, bool is_dir) {
  return StoredBits(-1, host_path, host_name, is_dir);
}

uint8_t StoredAttributeBitsAt(int dirfd, const std::string& host_path, const std::string& host_name,
                              bool is_dir) {
  return StoredBits(dirfd, host_path, host_name, is_dir);
}

int StoreAttributeBits(const std::string& host_path, bool is_dir, uint8_t bits, int dirfd,
                       const std::string& host_name) {
  bits &= StoredMask(is_dir);
  char value[16];
  int len = std::snprintf(value, sizeof value, "0x%x", bits | (is_dir ? kAttrDirectory : 0));
  const size_t size = static_cast<size_t>(len) + 1;
  if ((dirfd >= 0 ? host::SetDosAttribAt(dirfd, host_name, value, size)
                  : host::SetDosAttrib(host_path, value, size)) == 0) {
    MemoryStore().erase(host_path);
    return 0;
  }
  if (errno == ENOTSUP || errno == EPERM) {
    // No extended attributes here (or none allowed on this kind of entry):
    // remember the value for the rest of the run.
    MemoryStore()[host_path] = bits;
    return 0;
  }
  return host::DosError(HostOpKind::kWrite);
}

uint8_t AttributesOf(const std::string& host_path, std::string_view host_name,
                     const struct stat& st) {
  bool is_dir = S_ISDIR(st.st_mode);
  uint8_t attr = StoredAttributeBits(host_path, host_name, is_dir);
  if (is_dir)
    attr |= kAttrDirectory;
  else if (!(st.st_mode & S_IWUSR))
    attr |= kAttrReadOnly;
  return attr;
}

void ForgetAttributeBits(const std::string& host_path) {
  if (!MemoryStore().empty()) MemoryStore().erase(host_path);
}

void MoveAttributeBits(const std::string& from, const std::string& to) {
  auto& mem = MemoryStore();
  auto it = mem.find(from);
  if (it == mem.end()) return;
  uint8_t bits = it->second;
  mem.erase(it);
  mem[to] = bits;
}

int GetFileAttributes(std::string_view path, uint8_t& attr) {
  Located loc;
  int r = Locate(path, loc);
  if (r != 0) return PathLookupError(r);
  if (loc.at_root) return kErrFileNotFound;  // the root is not an entry of any directory
  if (loc.index < 0) return kErrFileNotFound;
  struct stat st;
  if (host::Stat(loc.host, st) != 0) return host::DosError(HostOpKind::kRead);
  attr = AttributesOf(loc.host, loc.parent->HostName(static_cast<size_t>(loc.index)), st);
  return 0;
}

int SetFileAttributes(std::string_view path, uint8_t attr) {
  // "." and ".." name the directory itself and its parent, whose own entries
  // live elsewhere: setting them here would change what was not asked for.
  if (LastIsDotName(path)) return kErrAccessDenied;
  Located loc;
  int r = Locate(path, loc, LocateFor::kChange);
  if (r != 0) return PathLookupError(r);
  if (loc.at_root || loc.index < 0) return kErrFileNotFound;
  const int dir = loc.parent_fd.fd();
  struct stat st;
  if (host::StatAt(dir, loc.host_name, st) != 0) return host::DosError(HostOpKind::kRead);
  if (attr & ~kChangeableBits) return kErrAccessDenied;
  CheckWritable(loc);
  bool is_dir = S_ISDIR(st.st_mode);
  if (is_dir) return StoreAttributeBits(loc.host, is_dir, attr, dir, loc.host_name);
  // The host lets only the root user write the extended attribute of a file
  // its owner may not write: the bits are stored while the file is writable,
  // and read-only is set after. A failed store leaves the mode as it was.
  const mode_t mode = st.st_mode & 07777;
  const mode_t writable = mode | S_IWUSR;
  const mode_t want = (attr & kAttrReadOnly) ? (mode & ~static_cast<mode_t>(0222)) : writable;
  if (writable != mode && host::ChmodAt(dir, loc.host_name, writable, true) != 0)
    return host::DosError(HostOpKind::kWrite);
  const int stored = StoreAttributeBits(loc.host, is_dir, attr, dir, loc.host_name);
  if (stored != 0) {
    if (writable != mode) host::ChmodAt(dir, loc.host_name, mode, true);
    return stored;
  }
  if (want != writable && host::ChmodAt(dir, loc.host_name, want, true) != 0)
    return host::DosError(HostOpKind::kWrite);
  return 0;
}

bool SaveAttributesAt(int dirfd, const std::string& host_path, const std::string& name,
                      SavedAttributes& out) {
  struct stat st;
  if (host::LstatAt(dirfd, name, st) != 0) {
    if (errno != ENOENT) host::DosError(HostOpKind::kRead);
    return false;
  }
  out = SavedAttributes{};
  out.mode = st.st_mode & 07777;
  auto& mem = MemoryStore();
  if (auto it = mem.find(host_path); it != mem.end()) {
    out.in_memory = true;
    out.memory_bits = it->second;
  }
  const long n = host::GetDosAttribAt(dirfd, name, out.value, sizeof out.value);
  if (n >= 0) {
    out.had_value = true;
    out.size = static_cast<size_t>(n);
  } else if (errno != ENODATA && errno != ENOTSUP && errno != ERANGE && errno != EPERM &&
             errno != ENOENT) {
    host::DosError(HostOpKind::kRead);  // the critical ones throw
  }
  return true;
}

int ClearToArchiveAt(int dirfd, const std::string& host_path, const std::string& name,
                     const SavedAttributes& saved) {
  const unsigned want = saved.mode | S_IWUSR;
  if (want != saved.mode && host::ChmodAt(dirfd, name, want, false) != 0)
    return host::DosError(HostOpKind::kWrite);
  return StoreAttributeBits(host_path, false, kAttrArchive, dirfd, name);
}

void RestoreAttributesAt(int dirfd, const std::string& host_path, const std::string& name,
                         const SavedAttributes& saved) {
  // The stored bits first, while the file is still writable (only the root
  // user may write those of a file its owner may not write).
  if (saved.had_value) {
    host::SetDosAttribAt(dirfd, name, saved.value, saved.size);
  } else {
    host::RemoveDosAttribAt(dirfd, name);
  }
  host::ChmodAt(dirfd, name, saved.mode, false);
  auto& mem = MemoryStore();
  if (saved.in_memory)
    mem[host_path] = saved.memory_bits;
  else
    mem.erase(host_path);
}

}  // namespace dos
