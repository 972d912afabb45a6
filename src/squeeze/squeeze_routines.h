#pragma once
// Squeeze file and Unsqueeze file: one file each, with the files, the progress
// texts, the messages and the outcome the squeeze command acts on. The format is
// in docs/squeezed-format.md. Both keep their handles in the squeeze input and
// output work-file slots, so a critical error's clean-up closes them, and share
// one 10,000-byte input buffer and one output buffer.

#include <string>
#include <string_view>

namespace fw::sq {

enum class Outcome {
  kDone,       // the file was squeezed or restored (checksum matching)
  kSkipped,    // refused; a multi-file run goes on with the next file
  kStop,       // the run ends: no further file is handled
  kNotOpened,  // OpenFailure::kCaller: the input could not be opened; nothing was shown
};

/// What happens when the input file cannot be opened.
enum class OpenFailure {
  kCaller,   // the command's way: nothing shown, kNotOpened; the command then runs
             // the disk-change recovery on its table and ends the run
  kMessage,  // the command line's way: "Cannot open NAME." as a message; skipped
};

/// The file a routine reads: `name` in the DOS directory `dir` (the Q command's
/// is the current directory string), and what to do when it cannot be opened.
struct InputFile {
  std::string_view dir;
  const char* name;
  OpenFailure open_failure;
};

/// Empties the shared input buffer; the squeeze command does so before each file.
void EmptyInputBuffer();

/// The threads an unsqueeze of a large file may use, the program's own
/// included; 0 (the default): one for each processor the program may run on.
/// Files unsqueezed at once in processes of their own take one each.
void SetUnsqueezeThreads(int threads);

/// Squeezes `input` into `output_path`, storing the input name. Prints "\nSQ: IN  -->  OUT, " and
/// the progress words. An input that cannot be opened is handled as `input.open_failure` says.
/// Otherwise done, or stop: "Create or write error. Cannot squeeze file." when the output cannot be
/// created or a write fails, "Read error. Cannot squeeze file." when a read fails, "File changed
/// while being squeezed. Cannot squeeze file." when the second pass reads other bytes than the
/// first (a partial output is deleted in these cases, and an older file of the output's name stays
/// as it was: an existing output is replaced whole, only once it is complete; a failed close of the
/// output is a failed write, and "done." is printed only after the output is closed); a stop from
/// these ends the whole squeeze command.
Outcome SqueezeFile(const InputFile& input, const std::string& output_path);

/// With FILEWARD_PROGRESS=on both show a progress line for an input that takes
/// long (dialogue/progress_line.h); ESC there stops the file with stop and no
/// message: the output goes as after a failed write (a new one deleted, an
/// existing file of its name kept as it was).

/// Restores `input` into `output_dir` (ending in a backslash) under its stored
/// name. Prints "USQ: IN  ->  STORED". Skipped for a
/// file that is not squeezed, a node count out of range, a damaged header or
/// table, a stored name that is not allowed, or an output that would be the input
/// itself (nothing is created then). An input that cannot be opened is handled as
/// `input.open_failure` says. Stop when the output cannot be created, a write or the close of the
/// output fails ("Disk is Full."), or the checksum does not match. A new output is kept then as far
/// as it was written; an existing file of the stored name is replaced only by a whole output whose
/// checksum matches, and otherwise stays as it was.
Outcome UnsqueezeFile(const InputFile& input, const std::string& output_dir);

}  // namespace fw::sq
