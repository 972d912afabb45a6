#include "fileops/walk_tree.h"

#include <string>
#include <vector>

#include "fileops/wildcard.h"
#include "platform/attributes.h"
#include "platform/directories.h"
#include "platform/file_layer.h"
#include "platform/find.h"
#include "shell/console_dialogue.h"
#include "shell/work_files.h"

namespace fw {

char g_hunt_pattern[13] = {};

namespace {

// True once the user ended the hunt: no level goes on.
bool g_walk_ended = false;

// The found path is the hunt's one use of the work buffer; a path too long for
// it is shown from the string it was built in.
const char* FoundPathText(const std::string& found) {
  if (found.size() >= static_cast<size_t>(kWorkBufferSize)) return found.c_str();
  found.copy(reinterpret_cast<char*>(g_work_buffer), found.size());
  g_work_buffer[found.size()] = 0;
  return reinterpret_cast<const char*>(g_work_buffer);
}

// The directories the walk is inside, the one it searches last. A bind mount
// can show an ancestor again below itself; entering it would walk the same
// directories over and over until the path grew too long.
using WalkPath = std::vector<dos::HostIdentity>;

bool OnWalkPath(const WalkPath& on_path, const dos::HostIdentity& id) {
  if (!id.known()) return false;
  for (const dos::HostIdentity& d : on_path)
    if (d == id) return true;
  return false;
}

void Walk(const std::string& path, bool delete_mode, bool hunt_mode, WalkPath& on_path) {
  if (hunt_mode) {
    ConsoleOut("\nSearching --> ");
    ConsoleOut(path.c_str());
  }
  // Each level holds its own find state, so a deeper level's search leaves this
  // one where it was.
  dos::FindState fs;
  fs.tree_walk = true;
  int r = dos::FindFirst(path + "\\*.*", 0x3F, fs);
  if (r != 0) return;
  on_path.push_back(fs.dir_id);
  struct Leave {
    WalkPath& p;
    ~Leave() { p.pop_back(); }
  } leave{on_path};
  for (; r == 0; r = dos::FindNext(fs)) {
    if (fs.name[0] == '.') continue;
    const std::string sub = path + "\\" + fs.name;
    if (fs.attr & dos::kAttrDirectory) {
      if (fs.walk & dos::kWalkLink) {
        // A link to a directory is never followed: the delete walk removes the
        // link itself and leaves what it points to alone; the hunt passes it.
        if (delete_mode) dos::FileDelete(sub);
        continue;
      }
      // The delete walk stays on the file system it started on (a mounted file
      // system below stays, and so does the directory holding it); the hunt
      // searches other mounts but not the kernel's pseudo file systems.
      const bool enter =
          delete_mode ? !(fs.walk & dos::kWalkOtherFs) : !(fs.walk & dos::kWalkPseudoFs);
      if (!enter || OnWalkPath(on_path, fs.found_id)) continue;
      if (hunt_mode) dos::KeepFoundName(fs);  // the Searching line shows it
      Walk(sub, delete_mode, hunt_mode, on_path);
      if (g_walk_ended) return;
      if (delete_mode) dos::RemoveDirectory(sub);
      continue;
    }
    if (delete_mode) {
      // The volume label is no file of the directory.
      if (fs.attr & dos::kAttrLabel) continue;
      // Deleted first and cleared only when that fails, and never for a link:
      // the attributes of a link are those of what it points to, which lies
      // outside the walk.
      if (dos::FileDelete(sub) != 0 && !(fs.walk & dos::kWalkLink)) {
        dos::SetFileAttributes(sub, dos::kAttrArchive);
        dos::FileDelete(sub);
      }
    }
    if (hunt_mode && MatchWildcard(fs.name, g_hunt_pattern)) {
      dos::KeepFoundName(fs);
      ConsoleOut("\n\nFound ");
      ConsoleOut(FoundPathText(sub));
      ConsoleOut(" . Continue Search (Y/N)?\a ");
      if (YesNoQuestion() != 'Y') {
        g_stop_flag = true;
        g_walk_ended = true;
        return;
      }
    }
  }
}

}  // namespace

void WalkTree(const char* path, bool delete_mode, bool hunt_mode) {
  g_walk_ended = false;
  // The walk never goes in through a link, nor, deleting, into another mount.
  // A drive's root is where the drive is (and a drive that is not ready must
  // fail in the walk's own find first, after its Searching line).
  const std::string top(path);
  const bool drive_root = top.size() == 2 && top[1] == ':';
  const uint8_t bits = drive_root ? 0 : dos::WalkBitsOf(top);
  if (bits & dos::kWalkLink) return;
  if (delete_mode && (bits & dos::kWalkOtherFs)) return;
  if (hunt_mode && (bits & dos::kWalkPseudoFs)) return;
  WalkPath on_path;
  Walk(top, delete_mode, hunt_mode, on_path);
}

}  // namespace fw
