#include "squeeze/squeeze_command.h"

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

void SqueezeCommand() {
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

  if (g_file_set_mode != 'M') {
    SqueezeOneFile(g_current_dir, g_file_table[g_file_pointer].name, static_cast<char>(key),
                   output_dir, sq::OpenFailure::kDiskChange);
    return;
  }
  const char* word = key == 'S' ? "SQUEEZE" : key == 'U' ? "UNSQUEEZE" : "REVERSE";
  const int mark = SelectionPrompt(word);
  if (mark == 0) return;
  // Directories are not passed over: they reach the routines as files do, and
  // the first one ends the run when it cannot be opened.
  for (int i = 0; i < g_file_count; ++i) {
    if (g_file_table[i].mark != mark) continue;
    if (SqueezeOneFile(g_current_dir, g_file_table[i].name, static_cast<char>(key), output_dir,
                       sq::OpenFailure::kDiskChange) == sq::Outcome::kStop) {
      return;
    }
  }
}

void SqueezeCommand(int) { SqueezeCommand(); }

}  // namespace fw
