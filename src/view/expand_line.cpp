#include "view/expand_line.h"

namespace fw {

std::string_view ExpandLine(std::string_view line, bool wordstar, std::string& out) {
  if (!wordstar && line.find('\t') == std::string_view::npos) return line;
  out.clear();
  size_t start = 0;
  for (;;) {
    // The text up to the next TAB is copied as one piece. A TAB made by the
    // filter (0x89) lies inside such a piece and so is not expanded.
    const size_t tab = line.find('\t', start);
    const std::string_view piece = line.substr(start, tab - start);
    if (wordstar) {
      for (const char c : piece) out.push_back(static_cast<char>(c & 0x7F));
    } else {
      out.append(piece);
    }
    if (tab == std::string_view::npos) return out;
    const size_t i = out.size();
    const size_t s = (i + 8) & ~static_cast<size_t>(7);
    out.append(s - i + 1, ' ');
    start = tab + 1;
  }
}

}  // namespace fw
