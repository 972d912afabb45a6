// FILEWARD_NAMES=long: the host name beside its alias on every screen that shows
// names, rendered safely and cut to the width (80 columns: the output is no
// terminal here), and the count of the entries a full table left out. Each
// screen is shown with the setting on and off; off, the screens are today's.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/screens.h"
#include "harness/transcript_rows.h"

namespace fw_test {
namespace {

const std::string kLongA(100, 'a');
const std::string kControls = "bad\nname\x1b[31m.txt";
// The same name as the screen shows it: the line feed and the ESC drawn as
// their glyphs.
const std::string kControlsShown = "bad\xe2\x97\x99name\xe2\x86\x90[31m.txt";

// At the root of C: seven entries, five of them aliases. Sorted: AAAAAA~1.TXT,
// BAD_NA~1.TXT, README.TXT, REPORT~1.PDF (draft), REPORT~2.PDF (final),
// R__SUM~1.TXT, SUB.
Fixture Tree() {
  return {{.path = kLongA + ".txt"},
          {.path = kControls},
          {.path = "readme.txt"},
          {.path = "report-2024-draft.pdf"},
          {.path = "report-2024-final.pdf"},
          {.path = "r\xc3\xa9sum\xc3\xa9.txt"},
          {.path = "sub/"},
          {.path = "sub/notes.txt"},
          {.path = "sub/report-2024-final.pdf"}};
}

const std::vector<std::string> kOn = {"FILEWARD_NAMES=long"};

struct Entry {
  const char* dos;
  std::string shown;  // the host name as an entry line shows it, cut; "" for none
};

// The host names as the entry line shows them: 80 columns leave 19 for the
// name after the 57 of the line, the blank, ": " and the echoed key.
const Entry kEntries[] = {
    {"AAAAAA~1.TXT", std::string(19, 'a')},
    {"BAD_NA~1.TXT", kControlsShown},
    {"README.TXT", ""},
    {"REPORT~1.PDF", "report-2024-draft.p"},
    {"REPORT~2.PDF", "report-2024-final.p"},
    {"R__SUM~1.TXT", "r\xc3\xa9sum\xc3\xa9.txt"},
    {"SUB", ""},
};

// The entry line of a file with the host name `shown` before its ": ".
std::string EntryLine(int n, const std::string& dos, const std::string& shown, char mode = 'S',
                      const std::string& rest = Rest(0)) {
  std::string line = Line(n, dos, rest, mode);
  if (!shown.empty()) line.insert(line.size() - 2, " " + shown);
  return line;
}

// Entry line `n` (1-based) of the tree, with the host name when `on`.
std::string E(int n, bool on, char mode = 'S') {
  const Entry& e = kEntries[n - 1];
  return EntryLine(n, e.dos, on ? e.shown : "", mode, n == 7 ? kDirRest : Rest(0));
}

std::string Start(int count = 7) { return StartOf("C:\\", 1000000, 250000, count); }

// " " and the host name when `on`.
std::string With(bool on, const std::string& name) { return on ? " " + name : ""; }

// The rows of one screen, with the setting on and off.
std::vector<Row> OnAndOff(const char* what, const std::string& keys,
                          const std::function<std::string(bool)>& expected) {
  std::vector<Row> rows;
  for (bool on : {true, false}) {
    Row row{what, Tree(), {.keys = keys}, expected(on)};
    if (on) row.run.env = kOn;
    row.name = on ? what : "(off)";
    rows.push_back(row);
  }
  return rows;
}

TEST(LongNames, EveryScreenShowsTheHostNameBesideItsAlias) {
  std::vector<Row> rows;
  auto add = [&](std::vector<Row> more) { rows.insert(rows.end(), more.begin(), more.end()); };

  // The entry line: before the closing ": ", so the cursor and the echoed key
  // stay last; an alias of a long name cut at 80 columns, a UTF-8 name whole, a
  // name with control bytes drawn as glyphs, and nothing for README.TXT (the
  // host name differs only in case) and SUB.
  add(OnAndOff("entry lines", "       X", [](bool on) {
    std::string out = Start();
    for (int n = 1; n <= 7; ++n) out += E(n, on) + " ";
    return out + E(1, on);
  }));

  // The hunt's Found line: the host name after the path, the question last;
  // the long name is cut to what the question and the answer leave.
  add(OnAndOff("Found lines", "HREPORT~2.PDF\rCNHAAAAAA~1.TXT\rCN", [](bool on) {
    auto hunt = [&](const std::string& typed, const std::string& path, const std::string& host) {
      return "H\n\r\n\rEnter name of file or wildcard to hunt: " + typed +
             "\n\rHunt for file(s) on which drive:\n\r\n\r\n\rSearching --> C:\n\r\n\rFound " +
             path + With(on, host) + " . Continue Search (Y/N)?\a N" + E(1, on);
    };
    return Start() + E(1, on) + hunt("REPORT~2.PDF", "C:\\REPORT~2.PDF", "report-2024-final.pdf") +
           hunt("AAAAAA~1.TXT", "C:\\AAAAAA~1.TXT", std::string(80 - 21 - 1 - 27, 'a'));
  }));

  // The Copying line: the source's host name after the line (the copy gets the
  // DOS name); and the Renaming line: the old host name after it.
  add(OnAndOff("Copying and Renaming lines", "    C\\SUB\\\rMRREPORT~2.PDF\rFINAL.PDF\r",
               [](bool on) {
                 return Start() + E(1, on) + " " + E(2, on) + " " + E(3, on) + " " + E(4, on) +
                        " " + E(5, on) +
                        "C\n\r\n\rCopy to what drive\\dir\\filename? \\SUB\\\n\r"
                        "Copying REPORT~2.PDF    -->   \\SUB\\REPORT~2.PDF" +
                        With(on, "report-2024-final.pdf") + E(5, on) + "M MODE = MULTI-FILE" +
                        E(5, on, 'M') +
                        "R\n\r\n\rRename files matching wildcard: REPORT~2.PDF  to  FINAL.PDF\n\r"
                        "\n\rRenaming  -->  REPORT~2.PDF  to  FINAL.PDF   " +
                        With(on, "report-2024-final.pdf") + "\n\r" +
                        EntryLine(5, "REPORT~1.PDF", on ? "report-2024-draft.p" : "", 'M');
               }));

  // The \ list: the grid as it is, and under each row a line for each alias of
  // the row (the long name cut to the width).
  add(OnAndOff("the \\ list", "\\U", [](bool on) {
    std::string grid =
        "\n\rAAAAAA~1.TXT BAD_NA~1.TXT README.TXT   REPORT~1.PDF REPORT~2.PDF R__SUM~1.TXT ";
    if (on) {
      grid += "\n\r    AAAAAA~1.TXT " + std::string(80 - 16 - 1, 'a') + "\n\r    BAD_NA~1.TXT " +
              kControlsShown + "\n\r    REPORT~1.PDF report-2024-draft.pdf" +
              "\n\r    REPORT~2.PDF report-2024-final.pdf" +
              "\n\r    R__SUM~1.TXT r\xc3\xa9sum\xc3\xa9.txt";
    }
    return Start() + E(1, on) + "\\" + SelectionPrompt("List") + "U\n\r" +
           "\n\rPress ESC anytime to abort list. .\n\r\n\r" + grid + "\n\rSUB          " + E(1, on);
  }));

  // V on a directory: the listing's rows with the same lines under them.
  add(OnAndOff("the directory listing", "      V", [](bool on) {
    std::string out = Start();
    for (int n = 1; n <= 7; ++n) out += E(n, on) + (n < 7 ? " " : "");
    return out + "V\n\rPress ESC anytime to abort list. .\n\r\n\rDirectory of C:\\SUB\n\r" +
           kReadingDirectory + "\n\r.            ..           NOTES.TXT    REPORT~1.PDF " +
           (on ? "\n\r    REPORT~1.PDF report-2024-final.pdf" : "") + "\n\r\n\r" + E(7, on);
  }));

  // FILEWARD_NAMES=dos is the default; any other value ends the start.
  rows.push_back({"dos: today's screens",
                  Tree(),
                  {.keys = " ", .env = {"FILEWARD_NAMES=dos"}},
                  Start() + E(1, false) + " " + E(2, false)});
  rows.push_back({"FILEWARD_PROFILE=host turns them on",
                  Tree(),
                  {.keys = " ", .env = {"FILEWARD_PROFILE=host"}},
                  Start() + E(1, true) + " " + E(2, true)});
  rows.push_back({"another value is refused",
                  Tree(),
                  {.keys = " ", .env = {"FILEWARD_NAMES=8.3"}},
                  "",
                  3,
                  {},
                  {},
                  "fileward: FILEWARD_NAMES: '8.3' is not long or dos (leave it unset for dos)\n"});
  RunRows(rows);
}

// A directory with more entries than the table takes: the line after the
// status header, and F for a name that was left out. Off: neither.
TEST(LongNames, EntriesLeftOutOfAFullTableAreCounted) {
  auto many = [](const TempTree& t) { t.AddNumberedFiles("", "FILE", "TXT", 1030); };
  const std::string first = Line(1, "FILE0001.TXT", Rest(0));
  const std::string asked = "F\n\r\n\rFile to find or wildcard:  ";
  std::vector<Row> rows;
  for (bool on : {true, false}) {
    Row row{on ? "on" : "off",
            {},
            {.keys = "FFILE1030\rFFILE1024\r"},
            Start(1024) + (on ? "6 more files left out: the table holds 1024.\n\r" : "") + first +
                asked + "FILE1030\n\r\n\r" +
                (on ? Msg("Not found: 6 more files were left out of the table.") : "") + first +
                asked + "FILE1024\n\r\n\r" + Line(1024, "FILE1024.TXT", Rest(0))};
    row.setup = many;
    if (on) row.run.env = kOn;
    rows.push_back(row);
  }
  RunRows(rows);
}

}  // namespace
}  // namespace fw_test
