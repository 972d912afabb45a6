/*
 * Sorts the words of a command line into a mode, drive mappings, an output directory, a job count
 * and plain words. One pass over the words tries the options that take a value first, then the
 * table of mode options, and takes up what is plain. The helpers share the caller's index and move
 * it past a value they use up. A mistake does not stop the pass: the first message is kept and the
 * rest of the words are still read, because the exit code depends on whether a squeeze mode
 * appears anywhere. Rules between options are checked only after the pass, so their order is free.
 */
#include "app/program_arguments.h"

#include <string>
#include <string_view>

namespace fw {
namespace {

struct ModeOption {
  const char* option;
  ProgramMode mode;
};
// The long spelling stands before the short one, because messages name a mode by its first row: a
// conflict over -h is reported as --help.
constexpr ModeOption kModeOptions[] = {
    {"--help", ProgramMode::kHelp},           {"-h", ProgramMode::kHelp},
    {"--version", ProgramMode::kVersion},     {"-V", ProgramMode::kVersion},
    {"--settings", ProgramMode::kSettings},   {"--squeeze", ProgramMode::kSqueeze},
    {"--unsqueeze", ProgramMode::kUnsqueeze},
};

const char* OptionOf(ProgramMode mode) {
  for (const ModeOption& m : kModeOptions)
    if (m.mode == mode) return m.option;
  return "";
}

bool IsSqueezeMode(ProgramMode mode) {
  return mode == ProgramMode::kSqueeze || mode == ProgramMode::kUnsqueeze;
}

// An option with a value: "--name VALUE" or "--name=VALUE". True when `word` is
// that option; `value` is then set, or `missing` when no value follows.
bool TakeValued(const std::vector<std::string>& args, size_t& i, std::string_view name,
                std::string& value, bool& missing) {
  const std::string& word = args[i];
  if (word == name) {
    missing = i + 1 == args.size();
    // Moving the caller's index makes its loop skip the value. The next word is taken even if it
    // starts with a dash: "--output --squeeze" names a directory called --squeeze.
    if (!missing) value = args[++i];
    return true;
  }
  // The equals sign must follow the name directly, so "--drives=X" is not taken for --drive.
  if (word.size() > name.size() && word.compare(0, name.size(), name) == 0 &&
      word[name.size()] == '=') {
    value = word.substr(name.size() + 1);
    missing = false;
    return true;
  }
  return false;
}

// The value of -j: 1 to kMaxJobs, or 0.
int JobsOf(std::string_view text) {
  // Four digits at most keep the sum within 9999, so it cannot overflow; "0008" still gives 8.
  if (text.empty() || text.size() > 4) return 0;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n <= kMaxJobs ? n : 0;
}

// "-j N" or "-jN": true when `word` is that option; `value` is then set, or
// `missing` when no value follows.
bool TakeShortJobs(const std::vector<std::string>& args, size_t& i, std::string& value,
                   bool& missing) {
  const std::string& word = args[i];
  if (word.compare(0, 2, "-j") != 0) return false;
  // Anything after -j is the value, so "-jx" is a bad number and not an unknown option.
  if (word.size() > 2) {
    value = word.substr(2);
    missing = false;
    return true;
  }
  missing = i + 1 == args.size();
  if (!missing) value = args[++i];
  return true;
}

}  // namespace

int ParseProgramArguments(const std::vector<std::string>& args, ProgramArguments& out,
                          std::string& error) {
  out = ProgramArguments{};
  std::string first_error;
  bool mode_given = false, squeeze_asked = false, output_given = false, jobs_given = false;
  auto fail = [&](std::string text) {
    if (first_error.empty()) first_error = std::move(text);
  };
  bool options_ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // A lone "-" and an empty word count as plain words.
    if (options_ended || word.size() < 2 || word[0] != '-') {
      out.words.push_back(word);
      continue;
    }
    if (word == "--") {
      options_ended = true;
      continue;
    }
    std::string value;
    bool missing = false;
    if (TakeValued(args, i, "--drive", value, missing)) {
      if (missing || value.empty()) {
        fail("--drive needs a drive mapping such as D=/srv/data");
        continue;
      }
      // The whole word is one mapping: a comma in it is part of the path.
      dos::DriveSpec mapping;
      std::string why;
      if (dos::ParseDriveSpec(value, mapping, why)) {
        // Both lists grow together, so the same index gives a mapping and its text.
        out.drives.push_back(std::move(mapping));
        out.drive_words.push_back(value);
      } else {
        fail(why);
      }
      continue;
    }
    if (TakeValued(args, i, "--output", value, missing)) {
      if (missing || value.empty()) {
        fail("--output needs a directory");
      } else if (output_given) {
        fail("--output given twice");
      } else {
        out.output_dir = value;
      }
      // Set even after a refused value, so a later --output is still a repeat.
      output_given = true;
      continue;
    }
    if (TakeValued(args, i, "--jobs", value, missing) || TakeShortJobs(args, i, value, missing)) {
      if (jobs_given) {
        fail("-j given twice");
      } else if (const int n = missing ? 0 : JobsOf(value); n == 0) {
        fail("-j needs a number of files at once from 1 to " + std::to_string(kMaxJobs));
      } else {
        out.jobs = n;
      }
      jobs_given = true;
      continue;
    }
    bool known = false;
    for (const ModeOption& m : kModeOptions) {
      if (word != m.option) continue;
      known = true;
      // Noted before the conflict check: "--help --squeeze" keeps the help mode but still returns
      // kExitUsage.
      squeeze_asked = squeeze_asked || IsSqueezeMode(m.mode);
      // Repeating one mode, as in "-h --help", is accepted.
      if (mode_given && out.mode != m.mode) {
        fail(std::string(OptionOf(out.mode)) + " and " + m.option + " cannot be used together");
      } else {
        out.mode = m.mode;
        mode_given = true;
      }
    }
    if (!known) fail("unknown option " + word);
  }
  if (first_error.empty()) {
    if (output_given && !IsSqueezeMode(out.mode)) {
      fail("--output goes with --squeeze or --unsqueeze");
    } else if (jobs_given && !IsSqueezeMode(out.mode)) {
      fail("-j goes with --squeeze or --unsqueeze");
    } else if (IsSqueezeMode(out.mode) && out.words.empty()) {
      fail(std::string(OptionOf(out.mode)) + " needs a file");
    } else if (out.mode == ProgramMode::kSettings && !out.words.empty()) {
      fail("--settings takes no other words: " + out.words[0]);
    }
  }
  if (first_error.empty()) return 0;
  // On success the caller's error text is left untouched.
  error = first_error + " (see fileward --help)";
  return squeeze_asked ? kExitUsage : kExitBadSettings;
}

}  // namespace fw
