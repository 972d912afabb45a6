#pragma once
// The settings of the run that more than one command reads and the user can
// change while the program runs. The command loop owns them, start-up gives them
// their first values, and every command is handed them.

#include <string>

namespace fw {

/// What a file command acts on.
enum class SetMode {
  kSingleFile,  // the entry at the file pointer
  kMultiFile,   // every entry with the mark the selection prompt chooses
};

/// What the FileTable is sorted by.
enum class SortKey {
  kName,  // the name
  kDate,  // the date and time
  kSize,  // the size
};

enum class SortDirection { kAscending, kDescending };

/// The order every sort of the FileTable uses.
struct SortOrder {
  SortKey key = SortKey::kName;
  SortDirection direction = SortDirection::kAscending;
};

/// The WordStar filter of viewing and printing.
enum class WordStar {
  kOff,
  kOn,  // every character viewed or printed loses bit 7
};

/// Which names the screens show.
enum class NameDisplay {
  kDos,   // the DOS names alone
  kLong,  // beside an alias, the host name it stands for (FILEWARD_NAMES=long)
};

struct RunSettings {
  /// SINGLE-FILE or MULTI-FILE. Start-up sets SINGLE-FILE; M switches.
  SetMode set_mode = SetMode::kSingleFile;

  /// Start-up sets by name, ascending; only the sort command changes it.
  SortOrder sort;

  /// The WordStar flag: V clears it and W sets it for their view; P asks.
  WordStar wordstar = WordStar::kOff;

  /// The directories that I searches, separated by ';'. Start-up sets it from
  /// PATH (empty when there is none); * replaces it.
  std::string invoke_path;

  /// Start-up sets it from FILEWARD_NAMES; nothing changes it.
  NameDisplay names = NameDisplay::kDos;
};

}  // namespace fw
