// Terminal-safe rendering.
//
// File names and file contents reach the screen through the console, and a
// modern terminal obeys control sequences: an ESC or a C1 code in a file could
// retitle the window, remap keys or hide text. So only the five controls a
// teletype needs pass (BEL, BS, TAB, LF, CR); every other byte that a terminal
// could take as a command is drawn as the glyph the PC showed for it. The
// result is always well-formed UTF-8.

#include "platform/charset.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace dos {
namespace {

// Code page 437 as the PC draws it, including the glyphs of the control codes.
// 00h draws as an empty cell.
constexpr std::array<uint16_t, 256> kCp437 = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

struct GlyphTable {
  std::array<std::array<char, 4>, 256> text{};
  std::array<uint8_t, 256> length{};

  GlyphTable() {
    for (int b = 0; b < 256; ++b) {
      const unsigned cp = kCp437[b];
      auto& t = text[b];
      if (cp < 0x80) {
        t[0] = static_cast<char>(cp);
        length[b] = 1;
      } else if (cp < 0x800) {
        t[0] = static_cast<char>(0xC0 | (cp >> 6));
        t[1] = static_cast<char>(0x80 | (cp & 0x3F));
        length[b] = 2;
      } else {
        t[0] = static_cast<char>(0xE0 | (cp >> 12));
        t[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        t[2] = static_cast<char>(0x80 | (cp & 0x3F));
        length[b] = 3;
      }
    }
  }
};

const GlyphTable& Glyphs() {
  static const GlyphTable table;
  return table;
}

bool PassesAsControl(unsigned char b, bool file_text) {
  if (b == 0x0A || b == 0x0D) return true;
  return !file_text && (b == 0x07 || b == 0x08 || b == 0x09);
}

// Bytes that go out as they are in every mode: printable ASCII, LF and CR.
bool PlainByte(unsigned char b) { return (b >= 0x20 && b < 0x7F) || b == 0x0A || b == 0x0D; }

// Whether eight bytes are all printable ASCII (20h to 7Eh), tested at once: a
// byte from 80h up, below 20h, or equal to 7Fh sets its top bit in one of the
// three terms. Line ends fail the test and go the byte-wise way.
bool PlainWord(const char* p) {
  uint64_t x;
  std::memcpy(&x, p, sizeof x);
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  const uint64_t below_space = x - 0x20 * kOnes;         // borrows where a byte < 20h
  const uint64_t is_del = (x ^ (0x7F * kOnes)) - kOnes;  // borrows where a byte == 7Fh
  return ((x | below_space | is_del) & kHigh) == 0;
}

// Length of the UTF-8 sequence a lead byte starts, 0 for a byte that cannot
// lead a sequence we pass. C0 and C1 would be overlong; F5 and up lie beyond
// U+10FFFF.
int SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether `c` may stand at position `index` (1-based after the lead) of a
// sequence led by `lead`. The second byte carries the range limits that rule
// out C1 code points, overlongs, surrogates and code points past U+10FFFF.
bool ValidContinuation(unsigned char lead, int index, unsigned char c) {
  unsigned char low = 0x80, high = 0xBF;
  if (index == 1) {
    if (lead == 0xC2) low = 0xA0;   // C2 80..C2 9F are the C1 controls
    if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
    if (lead == 0xED) high = 0x9F;  // surrogates D800..DFFF
    if (lead == 0xF0) low = 0x90;   // overlong below U+10000
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  }
  return c >= low && c <= high;
}

void AppendGlyph(unsigned char b, std::string& out) {
  const auto& g = Glyphs();
  out.append(g.text[b].data(), g.length[b]);
}

// Length of the well-formed sequence RenderBytes passes whole at the start of
// `bytes`, 0 when the first byte is drawn as a glyph of its own.
size_t PassedSequence(std::string_view bytes) {
  const unsigned char lead = static_cast<unsigned char>(bytes[0]);
  const int len = SequenceLength(lead);
  if (len == 0 || bytes.size() < static_cast<size_t>(len)) return 0;
  for (int k = 1; k < len; ++k)
    if (!ValidContinuation(lead, k, static_cast<unsigned char>(bytes[static_cast<size_t>(k)])))
      return 0;
  return static_cast<size_t>(len);
}

unsigned CodePoint(std::string_view seq) {
  const unsigned char lead = static_cast<unsigned char>(seq[0]);
  unsigned cp = seq.size() == 2 ? lead & 0x1Fu : seq.size() == 3 ? lead & 0x0Fu : lead & 0x07u;
  for (size_t k = 1; k < seq.size(); ++k)
    cp = (cp << 6) | (static_cast<unsigned char>(seq[k]) & 0x3Fu);
  return cp;
}

// Columns a terminal gives a code point: the ranges of the wide and of the
// combining characters that names commonly hold; everything else takes one.
size_t CodePointColumns(unsigned cp) {
  if ((cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x200B && cp <= 0x200F) ||
      (cp >= 0xFE00 && cp <= 0xFE0F))
    return 0;
  if ((cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF && cp != 0x303F) ||
      (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
      (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
      (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1F64F) ||
      (cp >= 0x1F900 && cp <= 0x1F9FF) || (cp >= 0x20000 && cp <= 0x3FFFD))
    return 2;
  return 1;
}

}  // namespace

void RenderName(std::string_view bytes, Charset cs, std::string& out) {
  std::string pending;
  size_t run = 0;  // start of the bytes not yet rendered
  for (size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && static_cast<unsigned char>(bytes[i]) >= 0x20) continue;
    RenderBytes(bytes.substr(run, i - run), cs, pending, true, out);
    if (i < bytes.size()) AppendGlyph(static_cast<unsigned char>(bytes[i]), out);
    run = i + 1;
  }
}

size_t FitColumns(std::string_view bytes, Charset cs, size_t columns) {
  size_t i = 0, used = 0;
  while (i < bytes.size()) {
    size_t len = 1, width = 1;
    if (cs == Charset::kAuto && static_cast<unsigned char>(bytes[i]) >= 0x80) {
      const size_t seq = PassedSequence(bytes.substr(i));
      if (seq > 0) {
        len = seq;
        width = CodePointColumns(CodePoint(bytes.substr(i, seq)));
      }
    }
    if (used + width > columns) break;
    used += width;
    i += len;
  }
  return i;
}

std::string_view Cp437Glyph(unsigned char b) {
  const auto& g = Glyphs();
  return std::string_view(g.text[b].data(), g.length[b]);
}

void RenderBytes(std::string_view bytes, Charset cs, std::string& pending, bool final,
                 std::string& out, bool file_text) {
  // The unfinished sequence of the previous call goes first; joining the two
  // keeps the scan below simple and costs nothing when `pending` is empty.
  std::string joined;
  if (!pending.empty()) {
    joined = pending;
    joined.append(bytes);
    bytes = joined;
    pending.clear();
  }
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    // Runs of plain text, the bulk of any file, are copied in one piece.
    size_t plain = i;
    for (;;) {
      while (plain + 8 <= n && PlainWord(bytes.data() + plain)) plain += 8;
      if (plain == n || !PlainByte(static_cast<unsigned char>(bytes[plain]))) break;
      ++plain;
    }
    if (plain > i) {
      out.append(bytes.substr(i, plain - i));
      i = plain;
      continue;
    }
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      if ((b < 0x20 && !PassesAsControl(b, file_text)) || b == 0x7F) {
        AppendGlyph(b, out);
      } else {
        out.push_back(static_cast<char>(b));
      }
      ++i;
      continue;
    }
    const int len = cs == Charset::kAuto ? SequenceLength(b) : 0;
    if (len == 0) {
      AppendGlyph(b, out);
      ++i;
      continue;
    }
    int good = 1;  // bytes of the sequence seen and valid so far
    while (good < len && i + good < n &&
           ValidContinuation(b, good, static_cast<unsigned char>(bytes[i + good]))) {
      ++good;
    }
    if (good == len) {
      out.append(bytes.substr(i, len));
      i += len;
    } else if (i + good == n && !final) {
      pending.assign(bytes.substr(i));  // the rest may come with the next write
      return;
    } else {
      AppendGlyph(b, out);  // broken sequence: the lead is a CP437 byte
      ++i;
    }
  }
}

}  // namespace dos
