/*
 * Answers from a list of device numbers kept between calls. A number not in the list has the
 * kernel's mount table read whole and the list rebuilt from it, so one miss also refreshes the
 * answers for the other mounted devices.
 */
#include "platform/pseudo_fs.h"

#include <fcntl.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host_calls.h"

namespace dos {
namespace {

// The types of the pseudo file systems, as the table of mounts names them.
bool IsPseudoFsType(std::string_view type) {
  static constexpr std::string_view kTypes[] = {
      "proc",      "sysfs",       "devtmpfs", "devpts",    "cgroup",     "cgroup2", "securityfs",
      "debugfs",   "tracefs",     "pstore",   "bpf",       "configfs",   "fusectl", "mqueue",
      "hugetlbfs", "binfmt_misc", "efivarfs", "selinuxfs", "rpc_pipefs", "nsfs",    "autofs"};
  for (std::string_view t : kTypes)
    if (t == type) return true;
  return false;
}

}  // namespace

// The table's lines read "ID PARENT MAJOR:MINOR ROOT POINT OPTIONS ... - TYPE
// SOURCE ...".
bool IsPseudoFs(dev_t dev) {
  // Never deleted, so the list stays usable while static objects are destroyed at exit.
  static auto* known = new std::vector<std::pair<dev_t, bool>>;
  for (const auto& [d, pseudo] : *known)
    if (d == dev) return pseudo;
  std::string table;
  int fd = host::Open("/proc/self/mountinfo", O_RDONLY, 0, false);
  if (fd >= 0) {
    char buf[8192];
    long n;
    while ((n = host::Read(fd, buf, sizeof buf)) > 0) table.append(buf, static_cast<size_t>(n));
    host::Close(fd);
  }
  // Old answers go even when the table could not be opened; `dev` is then stored alone, as false.
  known->clear();
  bool result = false;
  size_t pos = 0;
  while (pos < table.size()) {
    size_t end = table.find('\n', pos);
    if (end == std::string::npos) end = table.size();
    std::string_view line(table.data() + pos, end - pos);
    pos = end + 1;
    unsigned major = 0, minor = 0;
    size_t f3 = line.find(' ');
    if (f3 == std::string_view::npos) continue;
    f3 = line.find(' ', f3 + 1);
    if (f3 == std::string_view::npos) continue;
    // In "36 25 0:32 / /proc rw - proc proc rw", f3 is the blank after 25, so the field is "0:32".
    std::string field(line.substr(f3 + 1, line.find(' ', f3 + 1) - f3 - 1));
    if (std::sscanf(field.c_str(), "%u:%u", &major, &minor) != 2) continue;
    // The number of optional fields before the lone dash varies, so the type is found from the
    // dash, not by counting.
    size_t sep = line.find(" - ");
    if (sep == std::string_view::npos) continue;
    std::string_view type = line.substr(sep + 3);
    type = type.substr(0, type.find(' '));
    const dev_t d = makedev(major, minor);
    const bool pseudo = IsPseudoFsType(type);
    known->emplace_back(d, pseudo);
    if (d == dev) result = pseudo;
  }
  bool listed = false;
  for (const auto& entry : *known) listed = listed || entry.first == dev;
  // An unlisted device is kept as false, so asking again does not reread the table until another
  // miss clears the list.
  if (!listed) known->emplace_back(dev, false);
  return result;
}

}  // namespace dos
