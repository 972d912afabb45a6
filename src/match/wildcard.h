#pragma once
// Wildcard patterns: the one normalised form that typed names and wildcards are
// brought into, and the program's own matcher of names against it. The matching
// works on name strings; it does not use the directory search of the platform.
//
// A pattern holds at most 12 characters: the name field's characters (at most 8),
// then, only when an extension was given, a dot and the extension's characters
// (at most 3). '?' stands for one character; '*' never occurs (it has been
// expanded into '?' up to the end of its field). No drive, no trailing dot.

#include <string>
#include <string_view>

namespace fw {

/// The wildcard pattern of a typed text, parsed as DOS's parse-file-name service
/// does with no option bits: an optional "X:" drive (dropped), the name field of 8
/// and the extension field of 3, '*' filling the rest of its field with '?',
/// characters beyond a field dropped up to the next terminator, a-z upper-cased,
/// parsing stopping at the first terminator (". \" / \\ [ ] : < | > + = ; ,", tab,
/// blank, control characters; a '.' after the name starts the extension).
/// "*.*" gives "????????.???", "*" gives "????????", "" gives "".
std::string NormalizeWildcard(std::string_view text);

/// True when `name` (a DOS name such as "MAIN.DOC", ".", "..") matches `pattern`
/// (a pattern made by NormalizeWildcard). "????????.???" matches every name; a '?'
/// matches one character, and '?'s at the end of the name part or of the pattern
/// also match nothing. Exact bytes, no case folding. An empty pattern matches
/// nothing.
bool MatchWildcard(std::string_view name, std::string_view pattern);

}  // namespace fw
