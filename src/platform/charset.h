#pragma once
// Terminal-safe rendering of output bytes (see console.h for the rules).

#include <cstddef>
#include <string>
#include <string_view>

namespace dos {

enum class Charset { kAuto, kCp437 };

/// Renders `bytes` for the terminal and appends the result to `out`. In kAuto
/// mode well-formed UTF-8 sequences (no C1 code points, no overlongs or
/// surrogates) pass whole; an incomplete sequence at the end of `bytes` is kept in
/// `pending` for the next call (flush it with `final` set). With `file_text`
/// (the bytes of a file being shown) only LF and CR pass as controls: BEL, BS and
/// TAB are drawn as their glyphs too.
void RenderBytes(std::string_view bytes, Charset cs, std::string& pending, bool final,
                 std::string& out, bool file_text = false);

/// Renders `bytes` as one piece of outside text that shows in a line (a host
/// name): as RenderBytes does with `final` set, except that every control byte
/// (line ends, BEL, BS and TAB too) is drawn as its glyph. Appends to `out`.
void RenderName(std::string_view bytes, Charset cs, std::string& out);

/// The number of leading bytes of `bytes` that RenderName draws in at most
/// `columns` terminal columns, never ending inside a character. A wide (East
/// Asian) character takes two columns, a combining mark none, every other
/// character or glyph one.
size_t FitColumns(std::string_view bytes, Charset cs, size_t columns);

/// The UTF-8 text of the code page 437 glyph of byte `b`.
std::string_view Cp437Glyph(unsigned char b);

}  // namespace dos
