#include "squeeze/squeeze_command.h"

#include <optional>

#include "codec/squeezed_name.h"
#include "dialogue/console_dialogue.h"
#include "table/file_table.h"
#include "table/tags.h"

namespace fw {

sq::Outcome SqueezeOneFile(const std::string& input_dir, const char* entry_name, char key,
                           const std::string& output_dir, sq::OpenFailure open_failure) {
  const sq::SqueezePlan plan = sq::PlanSqueeze(entry_name, key);
  if (plan.already_squeezed) {
    ShowMessage("File is already squeezed or the filename must be changed.");
    return sq::Outcome::kSkipped;
  }
  sq::EmptyInputBuffer();
  const sq::InputFile input{input_dir, entry_name, open_failure};
  if (plan.key == 'S') return sq::SqueezeFile(input, output_dir + plan.output_name);
  return sq::UnsqueezeFile(input, output_dir);
}

void SqueezeCommand(CommandContext& context, int) {
  FileTable& table = context.table;
  ConsoleOut("\n\nSqueeze, Unsqueeze, or Reverse file (S/U/R)? ");
  const int key = KeyReader();
  if (key != 'S' && key != 'U' && key != 'R') return;
  CharOut(static_cast<char>(key));
  ConsoleOut("\nOutput file(s) to what drive\\dir: ");
  char line[61];
  const int length = LineInput(line, 60);
  ConsoleOut("\n\n");
  if (length == 0) return;
  std::string output_dir(line, static_cast<size_t>(length));
  if (output_dir.back() != '\\') output_dir += '\\';

  // A file of the table that cannot be opened is taken for a changed disk: the
  // table is read again, and the run ends with it.
  const auto handle = [&](const char* name) {
    const sq::Outcome outcome = SqueezeOneFile(table.current_dir(), name, static_cast<char>(key),
                                               output_dir, sq::OpenFailure::kCaller);
    if (outcome == sq::Outcome::kNotOpened) DiskChangeRecovery(table, context.settings.sort);
    return outcome == sq::Outcome::kStop || outcome == sq::Outcome::kNotOpened;
  };
  if (context.settings.set_mode != SetMode::kMultiFile) {
    handle(table.current().name);
    return;
  }
  const char* word = key == 'S' ? "SQUEEZE" : key == 'U' ? "UNSQUEEZE" : "REVERSE";
  const std::optional<Mark> mark = SelectionPrompt(word);
  if (!mark) return;
  // Directories are not passed over: they reach the routines as files do, and
  // the first one ends the run when it cannot be opened.
  for (int i = 0; i < table.count(); ++i) {
    if (table.entry(i).mark != *mark) continue;
    if (handle(table.entry(i).name)) return;
  }
}

}  // namespace fw
