#pragma once
// Tab expansion and the WordStar filter, for the viewer and printing alike.

#include <string>
#include <string_view>

namespace fw {

/// The expanded `line`: the line itself when it holds no TAB and the filter is
/// off, else the expansion written into `scratch`. A TAB at position i (counted
/// in the expanded line) becomes spaces up to and including position
/// s = (i + 8) & ~7, that is s - i + 1 of them; with `wordstar` every other byte
/// loses bit 7 and is kept as it then is (0x89 becomes a TAB that stays). Nothing
/// else is filtered. The result lives as long as `line` and `scratch`.
std::string_view ExpandLine(std::string_view line, bool wordstar, std::string& scratch);

}  // namespace fw
