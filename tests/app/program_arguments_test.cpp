// The command line, read once before anything runs: what it gives, and every
// kind of word it refuses with its exit status and one-line message.
#include "app/program_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fw {
namespace {

using Words = std::vector<std::string>;

// Each accepted command line is compared in mode, plain words, number of drives and output
// directory. Options may stand before, between or after the words, and a value may follow as the
// next word or after '='. Repeating the same mode is accepted. "D=/srv" and "E=/tmp/a,b:ro" give 2
// drives: the comma in the second starts no third one.
TEST(ProgramArguments, WhatItTakes) {
  struct Case {
    Words args;
    ProgramMode mode;
    // What is left once options and their values are taken out, in the order typed and with the
    // case kept. After the first "--" everything is a word, even "--unsqueeze" or a second "--"; a
    // lone "-" is a word as well.
    Words words;
    size_t drives;
    std::optional<std::string> output;
  } cases[] = {
      {{}, ProgramMode::kBrowse, {}, 0, std::nullopt},
      {{"B:\\WORK", "*.COM", "extra"},
       ProgramMode::kBrowse,
       {"B:\\WORK", "*.COM", "extra"},
       0,
       std::nullopt},
      {{"--drive", "D=/srv", "b:", "--drive=E=/tmp/a,b:ro", "*.TXT"},
       ProgramMode::kBrowse,
       {"b:", "*.TXT"},
       2,
       std::nullopt},
      {{"--squeeze", "a.txt", "--output", "/out", "b.txt"},
       ProgramMode::kSqueeze,
       {"a.txt", "b.txt"},
       0,
       "/out"},
      {{"x", "--unsqueeze", "--output=/o"}, ProgramMode::kUnsqueeze, {"x"}, 0, "/o"},
      {{"--squeeze", "--squeeze", "a"}, ProgramMode::kSqueeze, {"a"}, 0, std::nullopt},
      {{"--squeeze", "--", "--unsqueeze", "-f", "--"},
       ProgramMode::kSqueeze,
       {"--unsqueeze", "-f", "--"},
       0,
       std::nullopt},
      {{"-", "--", "--help"}, ProgramMode::kBrowse, {"-", "--help"}, 0, std::nullopt},
      {{"--help"}, ProgramMode::kHelp, {}, 0, std::nullopt},
      {{"-h"}, ProgramMode::kHelp, {}, 0, std::nullopt},
      {{"-h", "--help"}, ProgramMode::kHelp, {}, 0, std::nullopt},
      {{"--version", "B:"}, ProgramMode::kVersion, {"B:"}, 0, std::nullopt},
      {{"-V"}, ProgramMode::kVersion, {}, 0, std::nullopt},
      {{"--drive", "D=/srv", "--settings"}, ProgramMode::kSettings, {}, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    // Fresh for each row, so that drives or an output directory cannot carry over from one row to
    // the next.
    ProgramArguments got;
    std::string error;
    // A refusal stops here and shows its message, since comparing the fields would then say
    // nothing useful.
    ASSERT_EQ(ParseProgramArguments(c.args, got, error), 0) << error;
    EXPECT_EQ(got.mode, c.mode);
    EXPECT_EQ(got.words, c.words);
    EXPECT_EQ(got.drives.size(), c.drives);
    EXPECT_EQ(got.output_dir, c.output);
  }
}

// The count may be written -j 4, -j8, --jobs 1 or --jobs=1024, before or after the mode; 1 and
// 1024 are the two ends of the accepted range. After "--" the words -j and 2 are files, so jobs
// stays unset.
TEST(ProgramArguments, TheNumberOfFilesAtOnce) {
  struct Case {
    Words args;
    std::optional<int> jobs;
  } cases[] = {
      {{"--squeeze", "a"}, std::nullopt},        {{"--squeeze", "-j", "4", "a"}, 4},
      {{"-j8", "--unsqueeze", "a", "b"}, 8},     {{"--squeeze", "--jobs", "1", "a"}, 1},
      {{"--squeeze", "--jobs=1024", "a"}, 1024}, {{"--squeeze", "--", "-j", "2"}, std::nullopt},
  };
  for (const Case& c : cases) {
    ProgramArguments got;
    std::string error;
    ASSERT_EQ(ParseProgramArguments(c.args, got, error), 0) << error;
    // Every row needs at least two words, because args[1] labels a failure.
    EXPECT_EQ(got.jobs, c.jobs) << c.args[1];
  }
}

// The status depends on the whole line, not on the faulty word: kExitUsage when --squeeze or
// --unsqueeze stands anywhere on it, even after the fault as in "--frob --unsqueeze f", and
// kExitBadSettings otherwise. "--squeeze=yes" is an unknown option and does not count as the mode.
TEST(ProgramArguments, WhatItRefuses) {
  // Ends every refusal, so the rows hold only the part that differs.
  const std::string see = " (see fileward --help)";
  struct Case {
    Words args;
    int status;
    // Two modes are named in the order typed; -V appears as --version, while -h stays as typed. A
    // drive mapping is quoted whole, so 'D=/a,E=/b:x' appears in full though only its second part
    // is at fault. Problems with the count say -j even when --jobs was typed.
    std::string error;
  } cases[] = {
      {{"--frob"}, kExitBadSettings, "unknown option --frob"},
      {{"-x", "B:"}, kExitBadSettings, "unknown option -x"},
      {{"--squeeze", "--frob", "f"}, kExitUsage, "unknown option --frob"},
      {{"--frob", "--unsqueeze", "f"}, kExitUsage, "unknown option --frob"},
      {{"--squeeze=yes", "f"}, kExitBadSettings, "unknown option --squeeze=yes"},
      {{"--squeeze", "--unsqueeze", "f"},
       kExitUsage,
       "--squeeze and --unsqueeze cannot be used together"},
      {{"--help", "--squeeze", "f"}, kExitUsage, "--help and --squeeze cannot be used together"},
      {{"--version", "--help"}, kExitBadSettings, "--version and --help cannot be used together"},
      {{"--settings", "B:"}, kExitBadSettings, "--settings takes no other words: B:"},
      {{"--drive"}, kExitBadSettings, "--drive needs a drive mapping such as D=/srv/data"},
      {{"--drive", ""}, kExitBadSettings, "--drive needs a drive mapping such as D=/srv/data"},
      {{"--drive="}, kExitBadSettings, "--drive needs a drive mapping such as D=/srv/data"},
      {{"--drive", ","}, kExitBadSettings, "bad drive mapping ',': expected LETTER=PATH"},
      {{"--drive", "D=/a,E=/b:x"},
       kExitBadSettings,
       "bad drive mapping 'D=/a,E=/b:x': unknown option"},
      {{"-V", "-h"}, kExitBadSettings, "--version and -h cannot be used together"},
      {{"--drive=Z"}, kExitBadSettings, "bad drive mapping 'Z': expected LETTER=PATH"},
      {{"--drive", "1=/x"},
       kExitBadSettings,
       "bad drive mapping '1=/x': drive letter must be A to Z"},
      {{"--drive", "D=/x:fast", "--squeeze", "f"},
       kExitUsage,
       "bad drive mapping 'D=/x:fast': unknown option"},
      {{"--squeeze"}, kExitUsage, "--squeeze needs a file"},
      {{"--unsqueeze", "--output", "/o"}, kExitUsage, "--unsqueeze needs a file"},
      {{"--squeeze", "f", "--output"}, kExitUsage, "--output needs a directory"},
      {{"--squeeze", "f", "--output="}, kExitUsage, "--output needs a directory"},
      {{"--squeeze", "--output", "/a", "--output", "/b", "f"}, kExitUsage, "--output given twice"},
      {{"--output", "/o", "B:"}, kExitBadSettings, "--output goes with --squeeze or --unsqueeze"},
      {{"--squeeze", "-j", "0", "f"},
       kExitUsage,
       "-j needs a number of files at once from 1 to 1024"},
      {{"--squeeze", "-j1025", "f"},
       kExitUsage,
       "-j needs a number of files at once from 1 to 1024"},
      {{"--squeeze", "--jobs=x", "f"},
       kExitUsage,
       "-j needs a number of files at once from 1 to 1024"},
      {{"--squeeze", "f", "-j"}, kExitUsage, "-j needs a number of files at once from 1 to 1024"},
      {{"--squeeze", "-j2", "-j", "3", "f"}, kExitUsage, "-j given twice"},
      {{"-j", "2", "B:"}, kExitBadSettings, "-j goes with --squeeze or --unsqueeze"},
      // The first problem is the one reported.
      {{"--frob", "--drive"}, kExitBadSettings, "unknown option --frob"},
  };
  for (const Case& c : cases) {
    ProgramArguments got;
    std::string error;
    // The rows do not depend on each other, so a wrong status is noted and the message is still
    // compared.
    EXPECT_EQ(ParseProgramArguments(c.args, got, error), c.status) << c.error;
    EXPECT_EQ(error, c.error + see);
  }
}

}  // namespace
}  // namespace fw
