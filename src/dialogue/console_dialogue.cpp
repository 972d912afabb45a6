#include "dialogue/console_dialogue.h"

#include <cstdint>
#include <cstdio>

#include "platform/console.h"

namespace fw {
namespace {

// The key that the key test took out of the input, for the next raw key read.
// 0 = empty; a typed NUL cannot be told from "empty", as on DOS.
int g_peeked_key = 0;

// The form of the output: the screen's, or lines for a script to read.
bool g_line_output = false;
// Whether the line being written holds anything yet (after the last line feed).
bool g_line_open = false;
// Blanks held back in line output: written only when more text follows on the
// line, so that no line a script reads ends in blanks.
int g_held_blanks = 0;
// The next text must start on a line of its own (see BreakLineBeforeNext).
bool g_break_pending = false;
// Where texts are kept instead of written (RecordOutput), or null.
std::string* g_record = nullptr;

// One call kept: its kind, the length of its text (four bytes, low first) and
// the text.
enum class Kept : char {
  kConsoleOut = 'O',
  kTextOut = 'T',
  kCharOut = 'C',
  kBreakLine = 'B',
  kLongName = 'N',  // the name, already cut to the width of the screen
};
void Keep(Kept kind, std::string_view text) {
  g_record->push_back(static_cast<char>(kind));
  const auto n = static_cast<uint32_t>(text.size());
  for (int shift = 0; shift < 32; shift += 8) g_record->push_back(static_cast<char>(n >> shift));
  g_record->append(text);
}

// One byte of line output: line ends are a line feed alone, and a line feed
// that would end an empty line is dropped, so no empty line is written.
void LineOut(char ch) {
  if (ch == '\r' || ch == '\a') return;
  if (ch == ' ') {
    ++g_held_blanks;
    return;
  }
  if (ch == '\n') {
    g_held_blanks = 0;
    if (g_line_open) dos::DirectConsoleOutput('\n');
    g_line_open = false;
    return;
  }
  for (; g_held_blanks > 0; --g_held_blanks) dos::DirectConsoleOutput(' ');
  dos::DirectConsoleOutput(static_cast<uint8_t>(ch));
  g_line_open = true;
}

// The blank and the name, cut already.
void WriteLongName(std::string_view long_name) {
  if (g_record != nullptr) return Keep(Kept::kLongName, long_name);
  ConsoleOut(" ");
  if (g_line_output)
    for (; g_held_blanks > 0; --g_held_blanks) dos::DirectConsoleOutput(' ');
  dos::DirectConsoleWriteName(long_name);
  g_line_open = true;
}

}  // namespace

void UseLineOutput() { g_line_output = true; }

void RecordOutput(std::string* record) { g_record = record; }

void ReplayOutput(std::string_view record) {
  while (record.size() >= 5) {
    const auto kind = static_cast<Kept>(record[0]);
    uint32_t n = 0;
    for (int k = 0; k < 4; ++k)
      n |= static_cast<uint32_t>(static_cast<uint8_t>(record[1 + k])) << (8 * k);
    if (n > record.size() - 5) return;
    const std::string text(record.substr(5, n));
    record.remove_prefix(5 + n);
    switch (kind) {
      case Kept::kConsoleOut:
        ConsoleOut(text.c_str());
        break;
      case Kept::kTextOut:
        TextOut(text);
        break;
      case Kept::kCharOut:
        if (!text.empty()) CharOut(text[0]);
        break;
      case Kept::kBreakLine:
        BreakLineBeforeNext();
        break;
      case Kept::kLongName:
        WriteLongName(text);
        break;
    }
  }
}

void BreakLineBeforeNext() {
  if (g_record != nullptr) return Keep(Kept::kBreakLine, {});
  g_break_pending = g_line_open;
}

void ConsoleOut(const char* text) {
  if (g_record != nullptr) return Keep(Kept::kConsoleOut, text);
  if (g_break_pending && *text != '\0') {
    g_break_pending = false;
    if (*text != '\n') ConsoleOut("\n");
  }
  for (const char* p = text; *p != '\0'; ++p) {
    if (g_line_output) {
      LineOut(*p);
      continue;
    }
    dos::DirectConsoleOutput(static_cast<uint8_t>(*p));
    if (*p == '\n') dos::DirectConsoleOutput('\r');
    g_line_open = *p != '\n';
  }
}

void TextOut(std::string_view text) {
  if (g_record != nullptr) return Keep(Kept::kTextOut, text);
  dos::DirectConsoleWriteText(text);
  if (!text.empty()) g_line_open = text.back() != '\n';
}

void LongNameOut(std::string_view long_name, int used, int after) {
  const int columns = dos::ConsoleColumns() - used - 1 - after;
  if (long_name.empty() || columns <= 0) return;
  long_name = long_name.substr(0, dos::ConsoleNameFit(long_name, static_cast<size_t>(columns)));
  if (!long_name.empty()) WriteLongName(long_name);
}

void CharOut(char ch) {
  if (g_record != nullptr) return Keep(Kept::kCharOut, std::string_view(&ch, 1));
  if (g_break_pending) {
    g_break_pending = false;
    if (ch != '\n') ConsoleOut("\n");
  }
  if (g_line_output) {
    LineOut(ch);
    return;
  }
  dos::DirectConsoleOutput(static_cast<uint8_t>(ch));
  g_line_open = ch != '\n';
}

void ShowMessage(const char* text) {
  if (g_line_output) {
    char line[80];
    std::snprintf(line, sizeof line, "\n%.75s\n", text);
    ConsoleOut(line);
    return;
  }
  char buffer[81];
  std::snprintf(buffer, sizeof buffer, "\n\n%.75s%c\n\n", text, 7);
  ConsoleOut(buffer);
}

int RawKeyRead() {
  if (g_peeked_key != 0) {
    const int key = g_peeked_key;
    g_peeked_key = 0;
    return key;
  }
  return dos::DirectConsoleInput();
}

int KeyReader() {
  const int key = RawKeyRead();
  return (key >= 'a' && key <= 'z') ? key - 'a' + 'A' : key;
}

int CommandKeyReader() {
  int key = g_peeked_key;
  if (key != 0)
    g_peeked_key = 0;
  else
    key = dos::DirectConsoleCommandInput();
  return (key >= 'a' && key <= 'z') ? key - 'a' + 'A' : key;
}

int KeyTest() {
  const int key = dos::DirectConsolePoll();
  g_peeked_key = key < 0 ? 0 : key;
  return g_peeked_key;
}

int LineInput(char* buf, int max) {
  int count = 0;
  for (;;) {
    const int key = KeyReader();
    if (key == '\r') {
      buf[count] = '\0';
      UpperCaseString(buf);
      return count;
    }
    if (key == 0x1B) {
      buf[0] = '\0';
      return 0;
    }
    if (key == 0x08) {
      if (count > 0) {
        --count;
        ConsoleOut("\b \b");
      }
      continue;
    }
    if (count < max && key != ' ') {
      CharOut(static_cast<char>(key));
      buf[count++] = static_cast<char>(key);
    }
  }
}

int YesNoQuestion() {
  const int key = KeyReader();
  CharOut(static_cast<char>(key));
  return (key == 'Y' || key == 'N') ? key : 0;
}

void UpperCaseString(char* text) {
  for (char* p = text; *p != '\0'; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
}

}  // namespace fw
