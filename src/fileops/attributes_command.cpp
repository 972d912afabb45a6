#include "fileops/attributes_command.h"

#include <optional>
#include <string>

#include "dialogue/console_dialogue.h"
#include "platform/attributes.h"
#include "table/file_table.h"
#include "table/tags.h"

namespace fw {
namespace {

// What the user sees when the host kept a file's old attributes: said once per
// command, however many files of the set it refused.
constexpr const char* kNotSet = "Cannot set attributes.";

// Sets the attributes of an entry; false when the host refused them. The table
// shows what the file has afterwards: the value asked for, or after a refusal
// (a file system that cannot keep the bit, a file of another owner, a value
// with the label or directory bit) the attributes the file still has.
bool SetOn(const FileTable& table, FileEntry& entry, uint8_t value) {
  const std::string path = table.PathInCurrentDir(entry.name);
  if (dos::SetFileAttributes(path, value) == 0) {
    entry.attr = value;
    return true;
  }
  uint8_t real = 0;
  if (dos::GetFileAttributes(path, real) == 0) entry.attr = real;
  return false;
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

void SetAttributesCommand(CommandContext& context, int) {
  FileTable& table = context.table;
  ConsoleOut("\n\nSet file(s) to (A,H,R,S): ");
  char line[5];
  if (LineInput(line, 4) == 0) return;
  const uint8_t value = AttributeValueOf(line);
  if (context.settings.set_mode != SetMode::kMultiFile) {
    if (!SetOn(table, table.current(), value)) ShowMessage(kNotSet);
    return;
  }
  const std::optional<Mark> mark = SelectionPrompt("Set attributes");
  if (!mark) return;
  bool all_set = true;
  for (FileEntry& entry : table) {
    if (entry.mark == *mark && !SetOn(table, entry, value)) all_set = false;
  }
  if (!all_set) ShowMessage(kNotSet);
}

}  // namespace fw
