#pragma once
// The program's command line, read in one place before anything runs:
//
//   fileward [--drive MAPPING]... [START-PATH [FILE-MASK]]
//   fileward [--drive MAPPING]... --squeeze|--unsqueeze [--output DIR] [-j N] FILE...
//   fileward [--drive MAPPING]... --settings
//   fileward --help | -h | --version | -V
//
// Options may come in any order among the words; `--drive=MAPPING` and
// `--output=DIR` are the same as the two-word forms, as are `-jN`, `--jobs N`
// and `--jobs=N` the same as `-j N`. One --drive is one mapping,
// the whole word (a comma in it is part of the path). A word that starts with
// '-' (other than "-" itself) is an option; a lone `--` ends the options, and
// every word after it is a word, even one that starts with '-'.

#include <optional>
#include <string>
#include <vector>

#include "platform/drives.h"

namespace fw {

enum class ProgramMode { kBrowse, kHelp, kVersion, kSettings, kSqueeze, kUnsqueeze };

struct ProgramArguments {
  ProgramMode mode = ProgramMode::kBrowse;
  std::vector<dos::DriveSpec> drives;     // the --drive mappings, in order
  std::vector<std::string> drive_words;   // the same as they were typed
  std::optional<std::string> output_dir;  // --output, squeeze modes only
  std::optional<int> jobs;                // -j, squeeze modes only: 1 to kMaxJobs
  std::vector<std::string> words;         // start path and mask, or the files
};

/// Exit status of a command line the program cannot take: in the squeeze modes
/// a usage error, otherwise the status of unusable settings.
constexpr int kExitUsage = 2;
constexpr int kExitBadSettings = 3;

/// The most files -j lets the squeeze modes handle at once.
constexpr int kMaxJobs = 1024;

/// Reads the words of the command line (without the program name). Returns 0
/// with `out` filled; or, for an unknown option, two different modes, an option
/// without its value, an empty or malformed drive mapping, --output or -j given
/// twice or outside the squeeze modes, a -j that is not a number from 1 to
/// kMaxJobs, or a squeeze mode without a file, the exit
/// status (kExitUsage when a squeeze mode was asked for, else kExitBadSettings)
/// with a one-line `error` (without the program's name) that quotes the word.
int ParseProgramArguments(const std::vector<std::string>& args, ProgramArguments& out,
                          std::string& error);

}  // namespace fw
