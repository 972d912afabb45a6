/*
 * Works out a file's squeezed name and the operation to run from the first dot in its entry name,
 * returning early for short extensions.
 */
#include "codec/squeezed_name.h"

#include <cstring>

namespace fw::sq {

SqueezePlan PlanSqueeze(const char* entry_name, char key) {
  SqueezePlan plan;
  plan.key = key;
  plan.output_name = entry_name;
  const char* dot = std::strchr(entry_name, '.');
  if (dot == nullptr) {
    plan.output_name += ".QQQ";
    return plan;
  }
  const size_t after = std::strlen(dot + 1);
  if (after == 0) {
    plan.output_name += "QQQ";
    return plan;
  }
  if (after == 1) {
    plan.output_name += "Q";
    return plan;
  }
  // Two or three characters: the second one carries the mark.
  const size_t mark = static_cast<size_t>(dot - entry_name) + 2;
  // For READ.ME the dot is at 4, so mark is 6, the 'E' that becomes 'Q'.
  const bool squeezed = entry_name[mark] == 'Q';
  if (key == 'S' && squeezed) {
    plan.already_squeezed = true;
    return plan;
  }
  if (key == 'R') plan.key = squeezed ? 'U' : 'S';
  if (!squeezed || key != 'R') plan.output_name[mark] = 'Q';
  return plan;
}

}  // namespace fw::sq
