/*
 * Writes text to the DOS console and reads keys, lines and yes/no answers from it. Keys are read
 * through RawKeyRead, which first hands back a key that KeyTest took out of the input; KeyReader
 * upper-cases it for LineInput and YesNoQuestion.
 */
#include "shell/console_dialogue.h"

#include <cstdio>

#include "platform/console.h"

namespace fw {
namespace {

// The key that the key test took out of the input, for the next raw key read.
// 0 = empty; a typed NUL cannot be told from "empty", as on DOS.
int g_peeked_key = 0;

}  // namespace

void ConsoleOut(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    dos::DirectConsoleOutput(static_cast<uint8_t>(*p));
    if (*p == '\n') dos::DirectConsoleOutput('\r');
  }
}

void TextOut(std::string_view text) { dos::DirectConsoleWriteText(text); }

void CharOut(char ch) { dos::DirectConsoleOutput(static_cast<uint8_t>(ch)); }

void ShowMessage(const char* text) {
  char buffer[81];
  // 2 + 75 + 1 + 2 characters and the NUL fill the 81 bytes exactly; longer text is cut.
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

int KeyTest() {
  const int key = dos::DirectConsolePoll();
  g_peeked_key = key < 0 ? 0 : key;
  return g_peeked_key;
}

// `buf` needs max + 1 bytes, for the NUL; Escape gives the same empty result as Enter alone.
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
    // A space, or a key past `max`, is dropped without echo.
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
