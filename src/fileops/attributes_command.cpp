#include "fileops/attributes_command.h"

#include "platform/attributes.h"
#include "shell/console_dialogue.h"
#include "table/file_table.h"
#include "table/tags.h"

namespace fw {
namespace {

void SetOn(FileEntry& entry, uint8_t value) {
  // The service's answer is not looked at: the table shows what was asked for.
  dos::SetFileAttributes(PathInCurrentDir(entry.name), value);
  entry.attr = value;
}

}  // namespace

uint8_t AttributeValueOf(const char* answer) {
  int sum = 0;
  bool archive = false;
  for (const char* p = answer; *p; ++p) {
    switch (*p) {
      case 'A':
        archive = true;
        break;
      case 'H':
      case 'R':
      case 'S':
        sum += *p - 'A';
        break;
      default:
        break;
    }
  }
  switch (sum) {
    case 0:
      return archive ? dos::kAttrArchive : 0;
    case 7:
      return dos::kAttrHidden;
    case 17:
      return dos::kAttrReadOnly;
    case 18:
      return dos::kAttrSystem;
    case 19:
      return dos::kAttrArchive;
    case 24:
      return dos::kAttrHidden | dos::kAttrReadOnly;
    case 25:
      return dos::kAttrHidden | dos::kAttrSystem;
    case 35:
      return dos::kAttrReadOnly | dos::kAttrSystem;
    case 42:
      return dos::kAttrHidden | dos::kAttrReadOnly | dos::kAttrSystem;
    default:
      return static_cast<uint8_t>(sum);
  }
}

void SetAttributesCommand(int) {
  ConsoleOut("\n\nSet file(s) to (A,H,R,S): ");
  char line[5];
  if (LineInput(line, 4) == 0) return;
  const uint8_t value = AttributeValueOf(line);
  if (g_file_set_mode != 'M') {
    SetOn(g_file_table[g_file_pointer], value);
    return;
  }
  const int mark = SelectionPrompt("Set attributes");
  if (mark == 0) return;
  for (int i = 0; i < g_file_count; ++i) {
    if (g_file_table[i].mark == mark) SetOn(g_file_table[i], value);
  }
}

}  // namespace fw
