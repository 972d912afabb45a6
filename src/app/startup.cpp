#include "app/startup.h"

#include <string_view>

#include "app/command_loop.h"
#include "dialogue/run_settings.h"
#include "dialogue/work_files.h"
#include "match/wildcard.h"
#include "platform/console.h"
#include "platform/critical_error.h"
#include "platform/directories.h"
#include "platform/dos_name.h"
#include "platform/environment.h"
#include "platform/environment_lookup.h"
#include "platform/host_place.h"
#include "platform/long_names.h"
#include "table/file_table.h"
#include "table/screen_lines.h"

namespace fw {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// True when every component of `text` (after a drive) is a DOS name as it
// stands, so that reading it as a DOS path cuts no name short.
bool HoldsOnlyDosNames(std::string_view text) {
  if (text.size() >= 2 && text[1] == ':') text.remove_prefix(2);
  while (!text.empty()) {
    const size_t at = text.find_first_of("\\/");
    const std::string_view part = text.substr(0, at);
    text = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
    if (part.empty() || part == "." || part == "..") continue;
    std::string upper(part);
    for (char& c : upper) c = Upper(c);
    if (!dos::IsLegal83(upper)) return false;
  }
  return true;
}

// A drive or a backslash: text no host shell user types for a host directory.
bool WrittenTheDosWay(std::string_view text) {
  return (text.size() >= 2 && text[1] == ':') || text.find('\\') != std::string_view::npos;
}

// Changes the directory of the drive the DOS path names. A drive that is not
// ready counts as a directory that cannot be entered.
bool ChangeDirectoryTo(const std::string& path) {
  try {
    return dos::ChangeDirectory(path) == 0;
  } catch (const dos::CriticalError&) {
    return false;
  }
}

// Makes the drive the path names ("B:...") current; a drive that does not
// exist leaves the current drive as it was.
void SelectDriveOf(const std::string& path) {
  if (path.size() < 2 || path[1] != ':' || path[0] < 'A' || path[0] > 'Z') return;
  try {
    dos::SelectDisk(path[0] - 'A');
  } catch (const dos::CriticalError&) {
  }
}

// The start path is read the DOS way first, as long as that cuts no name
// short: a DOS path that exists wins. Otherwise a host directory, as a shell
// user types it (absolute, relative, long names), is entered through the drive
// that holds it. What is neither is passed over without a message when it is
// written the DOS way (a drive, a backslash), as DOS did; otherwise one line on
// stderr says why the program starts where it is.
void TakeStartPath(const std::string& word) {
  std::string dos_text = word;
  dos_text[0] = Upper(dos_text[0]);
  if (HoldsOnlyDosNames(dos_text) && ChangeDirectoryTo(dos_text)) {
    SelectDriveOf(dos_text);
    return;
  }
  std::string dos_path;
  switch (dos::PlaceOfHostPath(word, true, dos_path)) {
    case dos::HostPlace::kOnDrive:
      if (ChangeDirectoryTo(dos_path)) {
        SelectDriveOf(dos_path);
        return;
      }
      break;
    case dos::HostPlace::kOnNoDrive:
      dos::ConsoleErrorLine("START-PATH " + word +
                            " lies on no drive; starting in the current directory (map a drive "
                            "onto it to start there)");
      return;
    case dos::HostPlace::kMissing:
      break;
  }
  if (WrittenTheDosWay(dos_text)) {
    // "B:" alone changes nothing here; the drive change makes B current.
    ChangeDirectoryTo(dos_text);
    SelectDriveOf(dos_text);
    return;
  }
  dos::ConsoleErrorLine("START-PATH " + word +
                        " is not a directory; starting in the current directory");
}

// Entries of PATH and COMSPEC that no drive holds are left out of what the
// program reads; the user learns which, and how to reach them, before the
// screen starts (on stderr, so the screen stays as it is).
void NoteEntriesOnNoDrive() {
  for (const dos::EntryOnNoDrive& e : dos::EntriesOnNoDrive()) {
    const std::string what = e.variable == "PATH" ? "PATH entry " : e.variable + " ";
    dos::ConsoleErrorLine(what + e.entry + " lies on no drive; map a drive onto it to reach it");
  }
}

}  // namespace

void StartUp(const std::vector<std::string>& words) {
  // The DOS program first checked that its static storage and stack fit in one
  // 64 KB segment, ending with "not enough memory" and exit code 2 otherwise.
  // Nothing here is bounded that way (the tables are static and the host gives
  // the stack), so that check always passes and exit code 2 never occurs.

  if (!words.empty() && !words[0].empty()) TakeStartPath(words[0]);

  // The loop lives as long as the program; X ends the program from inside it.
  static CommandLoop loop;
  FileTable& table = loop.table();
  RunSettings& settings = loop.settings();
  table.set_file_mask(words.size() >= 2 ? NormalizeWildcard(words[1]) : "*.*");

  settings.sort = SortOrder{SortKey::kName, SortDirection::kAscending};
  settings.set_mode = SetMode::kSingleFile;
  if (!EnvironmentLookup("PATH", settings.invoke_path)) settings.invoke_path.clear();
  settings.names = dos::LongNamesWanted() ? NameDisplay::kLong : NameDisplay::kDos;
  table.set_keeps_long_names(settings.names == NameDisplay::kLong);
  NoteEntriesOnNoDrive();
  g_work_files.printer = 0;
  g_error_pending = false;

  // Ctrl-Break needs no handler here: the console takes Ctrl-C and Ctrl-Break as
  // plain keys (code 3) and no key raises a signal.

  ShowStartupScreen();
  try {
    ReRead(table, settings.sort);
  } catch (const dos::CriticalError& e) {
    NoteCriticalError(e.code);
  }
  loop.Run();
}

}  // namespace fw
