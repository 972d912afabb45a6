#pragma once
// DOS 8.3 names as pure text: the character set, the 11-byte blank-padded form
// that searches compare, the device names, and the pieces an alias is made of.
// Nothing here touches the host.

#include <array>
#include <string>
#include <string_view>

namespace dos {

/// The 11-byte form: name in bytes 0-7, extension in 8-10, blank padded.
using Name11 = std::array<char, 11>;

/// True for the characters a DOS name may hold besides A-Z and 0-9:
/// ! # $ % & ' ( ) - @ ^ _ ` { } ~
bool IsDosNameChar(unsigned char c);

/// True when `upper` (already upper case) is a legal 8.3 name: 1-8 name
/// characters, optionally '.' and 1-3 extension characters, all from the DOS set.
bool IsLegal83(std::string_view upper);

/// True when the base name (the part before the first '.') of `name`, in any
/// case, is one of CON PRN AUX NUL COM1-COM4 LPT1-LPT3: the devices of this
/// system, in every directory.
bool IsDeviceName(std::string_view name);

/// Checks and normalises one component typed as a DOS name: upper-cases it and
/// cuts the name to 8 and the extension to 3 characters, as DOS does. Returns
/// false for text that cannot be a DOS name (empty name, a refused or non-ASCII
/// character, more than one '.', more than 255 bytes). "." and ".." are not
/// names and are refused here too.
bool NormalizeDosComponent(std::string_view text, std::string& out);

/// "NAME.EXT" -> 11-byte form. `dotted` must be a legal 8.3 name.
Name11 To11(std::string_view dotted);

/// 11-byte form -> "NAME.EXT" ("NAME" without an extension). "." and ".." keep
/// their own spelling.
std::string From11(const Name11& n);

/// Turns a search pattern's last component into the 11-byte form: upper case,
/// '*' fills the rest of its field with '?'. Returns false when the text holds a
/// character no name or pattern may contain.
bool PatternTo11(std::string_view pattern, Name11& out);

/// True when `name` matches `pattern` byte for byte, '?' matching anything.
bool Match11(const Name11& pattern, const Name11& name);

/// True when the last component of a DOS path is "." or "..": the directory
/// itself or its parent, not an entry of its own.
bool LastIsDotName(std::string_view path);

/// The parts of a host name that need an alias: blanks and leading dots dropped,
/// every dot but the last dropped, other characters outside the DOS set (and
/// every byte from 0x80 up) made '_', a-z upper-cased. `base` is the whole
/// cleaned name part (not yet cut), `ext` at most 3 characters.
void AliasParts(std::string_view host_name, std::string& base, std::string& ext);

/// Builds BASE~N.EXT from AliasParts' result: the first 7 - d characters of
/// `base` (d = digits of n), '~', n, and the extension. An empty base becomes "_".
Name11 MakeAlias(std::string_view base, std::string_view ext, unsigned n);

}  // namespace dos
