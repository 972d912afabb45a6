#include "fileops/walk_tree.h"

#include <cstring>
#include <optional>
#include <string>

#include "dialogue/console_dialogue.h"
#include "dialogue/progress_line.h"
#include "dialogue/work_files.h"
#include "match/wildcard.h"
#include "platform/attributes.h"
#include "platform/find.h"

namespace fw {

char g_hunt_pattern[13] = {};

namespace {

// True once the user ended the hunt: no level goes on.
bool g_walk_ended = false;
// The Found lines show the host names that say more than their DOS names.
bool g_found_long_names = false;

constexpr const char* kContinueQuestion = " . Continue Search (Y/N)?\a ";
// The columns the question takes after the path (the bell takes none), with
// the echoed answer.
constexpr int kContinueColumns = 27;

// The found path is the hunt's one use of the work buffer; a path too long for
// it is shown from the string it was built in.
const char* FoundPathText(const std::string& found) {
  if (found.size() >= static_cast<size_t>(kWorkBufferSize)) return found.c_str();
  found.copy(reinterpret_cast<char*>(g_work_buffer), found.size());
  g_work_buffer[found.size()] = 0;
  return reinterpret_cast<const char*>(g_work_buffer);
}

// The hunt's pace line, when it is shown in place of the Searching lines, and
// whether ESC ended the hunt.
PaceLine* g_pace = nullptr;
bool g_escaped = false;

// The hunt is about to search `path`: its Searching line, or a step of the
// pace line. False when ESC ended the hunt there.
bool Announce(const std::string& path) {
  if (g_pace != nullptr) {
    if (!g_pace->Directory()) return true;
    g_stop_flag = true;
    g_walk_ended = true;
    g_escaped = true;
    return false;
  }
  ConsoleOut("\nSearching --> ");
  ConsoleOut(path.c_str());
  return true;
}

// One level of the walk, in the directory the walk stands in. A level whose
// directory could not be had again after a subdirectory (it was replaced
// meanwhile) ends there, and so does every level above it.
void Walk(dos::TreeWalk& walk, const std::string& path, bool delete_mode) {
  // Each level holds its own find state, so a deeper level's search leaves this
  // one where it was.
  dos::FindState fs;
  int r = walk.FindFirst(fs);
  for (; r == 0; r = dos::FindNext(fs)) {
    if (fs.name[0] == '.') continue;
    if (fs.attr & dos::kAttrDirectory) {
      if (fs.walk & dos::kWalkLink) {
        // A link to a directory is never followed: the delete walk removes the
        // link itself and leaves what it points to alone; the hunt passes it.
        if (delete_mode) walk.DeleteFile(fs);
        continue;
      }
      // The delete walk stays on the file system it started on (a mounted file
      // system below stays, and so does the directory holding it); the hunt
      // searches other mounts but not the kernel's pseudo file systems.
      const bool enter =
          delete_mode ? !(fs.walk & dos::kWalkOtherFs) : !(fs.walk & dos::kWalkPseudoFs);
      if (!enter) continue;
      if (!delete_mode) dos::KeepFoundName(fs);  // the Searching line shows it
      if (!walk.Enter(fs)) continue;
      const std::string sub = path + "\\" + fs.name;
      if (!delete_mode && !Announce(sub)) {
        walk.Leave();
        return;
      }
      Walk(walk, sub, delete_mode);
      const bool back = walk.Leave();
      if (g_walk_ended || !back) return;
      if (delete_mode) walk.RemoveDirectory(fs);
      continue;
    }
    if (delete_mode) {
      // The volume label is no file of the directory.
      if (!(fs.attr & dos::kAttrLabel)) walk.DeleteFile(fs);
      continue;
    }
    if (MatchWildcard(fs.name, g_hunt_pattern)) {
      dos::KeepFoundName(fs);
      if (g_pace != nullptr) g_pace->Interrupted();
      ConsoleOut("\n\nFound ");
      const char* shown = FoundPathText(path + "\\" + fs.name);
      ConsoleOut(shown);
      if (g_found_long_names) {
        LongNameOut(dos::FoundLongName(fs), 6 + static_cast<int>(std::strlen(shown)),
                    kContinueColumns);
      }
      ConsoleOut(kContinueQuestion);
      if (YesNoQuestion() != 'Y') {
        g_stop_flag = true;
        g_walk_ended = true;
        return;
      }
    }
  }
}

}  // namespace

void WalkTree(const char* path, WalkMode mode, NameDisplay names) {
  g_walk_ended = false;
  g_found_long_names = names == NameDisplay::kLong;
  const bool delete_mode = mode == WalkMode::kDelete;
  const std::string top(path);
  std::optional<PaceLine> pace;
  if (!delete_mode) pace.emplace();
  g_pace = pace && pace->enabled() ? &*pace : nullptr;
  g_escaped = false;
  // A critical error leaves the pace line as it was drawn last.
  struct PaceForget {
    ~PaceForget() { g_pace = nullptr; }
  } forget;
  // The hunt's first Searching line comes before the first look, so a drive
  // that is not ready fails after it.
  if (delete_mode || Announce(top)) {
    dos::TreeWalk walk(mode);
    if (walk.Begin(top)) Walk(walk, top, delete_mode);
  }
  if (g_pace != nullptr) g_pace->End(g_escaped);
}

}  // namespace fw
