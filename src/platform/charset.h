#pragma once
// Terminal-safe rendering of output bytes (see console.h for the rules).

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

/// The UTF-8 text of the code page 437 glyph of byte `b`.
std::string_view Cp437Glyph(unsigned char b);

}  // namespace dos
