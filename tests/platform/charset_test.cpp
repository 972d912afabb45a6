#include "platform/charset.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::string Render(std::string_view bytes, dos::Charset cs) {
  std::string pending, out;
  dos::RenderBytes(bytes, cs, pending, true, out);
  EXPECT_TRUE(pending.empty());
  return out;
}

// Decodes strict UTF-8 and checks that nothing a terminal obeys survives: every
// C0 control but BEL, BS, TAB, LF and CR, DEL, and every C1 code point. Returns
// an empty string when the text is safe, else what is wrong.
std::string Unsafe(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = s[i];
    unsigned cp;
    int len;
    if (b < 0x80) {
      cp = b, len = 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
      cp = b & 0x1F, len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      cp = b & 0x0F, len = 3;
    } else if (b >= 0xF0 && b <= 0xF4) {
      cp = b & 0x07, len = 4;
    } else {
      return "bad lead byte at " + std::to_string(i);
    }
    if (i + len > s.size()) return "truncated sequence at " + std::to_string(i);
    for (int k = 1; k < len; ++k) {
      unsigned char c = s[i + k];
      if ((c & 0xC0) != 0x80) return "bad continuation at " + std::to_string(i + k);
      cp = (cp << 6) | (c & 0x3F);
    }
    static const unsigned kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len]) return "overlong at " + std::to_string(i);
    if (cp >= 0xD800 && cp <= 0xDFFF) return "surrogate at " + std::to_string(i);
    if (cp > 0x10FFFF) return "beyond U+10FFFF at " + std::to_string(i);
    bool passing_control = cp == 7 || cp == 8 || cp == 9 || cp == 10 || cp == 13;
    if ((cp < 0x20 && !passing_control) || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F)) {
      return "control code " + std::to_string(cp) + " at " + std::to_string(i);
    }
    i += len;
  }
  return "";
}

TEST(Charset, EverySingleByteRendersSafely) {
  for (dos::Charset cs : {dos::Charset::kAuto, dos::Charset::kCp437}) {
    for (int b = 0; b < 256; ++b) {
      std::string out = Render(std::string(1, static_cast<char>(b)), cs);
      EXPECT_EQ(Unsafe(out), "") << "byte " << b;
      EXPECT_FALSE(out.empty()) << "byte " << b << " must be visible";
    }
  }
}

TEST(Charset, RandomInputRendersSafely) {
  std::mt19937 rng(20261220);
  for (int round = 0; round < 2000; ++round) {
    std::string in(1 + rng() % 64, '\0');
    for (char& c : in) {
      // Lean towards the interesting bytes: ESC, controls, UTF-8 leads and tails.
      static const unsigned char kHot[] = {0x1B, 0x9B, 0x90, 0x9D, 0xC2, 0xE2, 0xED, 0xF0,
                                           0xF4, 0x80, 0xBF, 0x07, 0x7F, 0xFF, '['};
      c = static_cast<char>(rng() % 3 == 0 ? kHot[rng() % sizeof kHot] : rng() % 256);
    }
    for (dos::Charset cs : {dos::Charset::kAuto, dos::Charset::kCp437}) {
      // Fed in random pieces, as the program writes.
      std::string pending, out;
      size_t i = 0;
      while (i < in.size()) {
        size_t n = 1 + rng() % 5;
        dos::RenderBytes(std::string_view(in).substr(i, n), cs, pending, false, out);
        i += n;
      }
      dos::RenderBytes("", cs, pending, true, out);
      EXPECT_TRUE(pending.empty());
      EXPECT_EQ(Unsafe(out), "") << "round " << round;
      EXPECT_EQ(out, Render(in, cs)) << "pieces must render as the whole, round " << round;
    }
  }
}

TEST(Charset, Cp437Glyphs) {
  EXPECT_EQ(dos::Cp437Glyph(0x1B), "\u2190");  // ESC drawn as its arrow
  EXPECT_EQ(dos::Cp437Glyph(0x01), "\u263A");
  EXPECT_EQ(dos::Cp437Glyph(0x7F), "\u2302");
  EXPECT_EQ(dos::Cp437Glyph(0x80), "\u00C7");
  EXPECT_EQ(dos::Cp437Glyph(0x9B), "\u00A2");
  EXPECT_EQ(dos::Cp437Glyph(0xB0), "\u2591");
  EXPECT_EQ(dos::Cp437Glyph(0xC9), "\u2554");
  EXPECT_EQ(dos::Cp437Glyph(0xE1), "\u00DF");
  EXPECT_EQ(dos::Cp437Glyph(0xFE), "\u25A0");
  EXPECT_EQ(dos::Cp437Glyph(0xFF), "\u00A0");
  EXPECT_EQ(dos::Cp437Glyph('A'), "A");
}

TEST(Charset, WhatPassesAndWhatIsDrawn) {
  struct Case {
    const char* name;
    std::string in;
    std::string auto_out;
    std::string cp437_out;
  };
  const Case cases[] = {
      {"ASCII and the teletype controls pass", "A\a\b\t\n\rz", "A\a\b\t\n\rz", "A\a\b\t\n\rz"},
      {"ESC is drawn", "\x1b[2J", "\u2190[2J", "\u2190[2J"},
      {"other C0 is drawn", std::string("\0\x0c\x1a", 3), " \u2640\u2192", " \u2640\u2192"},
      {"valid UTF-8 passes in auto", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "caf\u251c\u2310 \u0393\u00e9\u00bc \u2261\u0192\u00ff\u00c7"},
      {"C1 CSI as a raw byte is drawn",
       "\x9b"
       "31m",
       "\u00a2"
       "31m",
       "\u00a2"
       "31m"},
      {"C1 CSI encoded in UTF-8 is drawn", "\xc2\x9b", "\u252c\u00a2", "\u252c\u00a2"},
      {"no-break space U+00A0 passes in auto", "\xc2\xa0", "\xc2\xa0", "\u252c\u00e1"},
      {"overlong slash is drawn", "\xc0\xaf", "\u2514\u00bb", "\u2514\u00bb"},
      {"surrogate is drawn", "\xed\xa0\x80", "\u03c6\u00e1\u00c7", "\u03c6\u00e1\u00c7"},
      {"beyond U+10FFFF is drawn", "\xf4\x90\x80\x80", "\u2320\u00c9\u00c7\u00c7",
       "\u2320\u00c9\u00c7\u00c7"},
      {"FFh is written", "\xff", "\u00a0", "\u00a0"},
      {"CP437 text in auto", "\x82t\x82", "\u00e9t\u00e9", "\u00e9t\u00e9"},
      {"truncated at the very end is drawn", "a\xe2\x82", "a\u0393\u00e9", "a\u0393\u00e9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Render(c.in, dos::Charset::kAuto), c.auto_out) << c.name;
    EXPECT_EQ(Render(c.in, dos::Charset::kCp437), c.cp437_out) << c.name;
  }
}

TEST(Charset, SequenceSplitAcrossWritesIsKept) {
  std::string pending, out;
  dos::RenderBytes("x\xe2\x82", dos::Charset::kAuto, pending, false, out);
  EXPECT_EQ(out, "x");
  EXPECT_EQ(pending, "\xe2\x82");
  dos::RenderBytes("\xac!", dos::Charset::kAuto, pending, false, out);
  EXPECT_EQ(out, "x\xe2\x82\xac!");
  EXPECT_TRUE(pending.empty());
  // A split that turns out broken draws the lead and goes on.
  dos::RenderBytes("\xe2", dos::Charset::kAuto, pending, false, out);
  dos::RenderBytes("\x1b", dos::Charset::kAuto, pending, false, out);
  EXPECT_EQ(out, "x\xe2\x82\xac!\u0393\u2190");
}

}  // namespace

namespace {

// File text: each byte alone, by the rules as they read. Only LF and CR pass as
// controls; printable ASCII passes; every other control and DEL is a glyph.
TEST(Charset, FileTextPassesOnlyLineEnds) {
  for (int b = 0; b < 0x80; ++b) {
    const std::string in(1, static_cast<char>(b));
    std::string pending, out;
    dos::RenderBytes(in, dos::Charset::kAuto, pending, true, out, true);
    const bool passes = b == '\n' || b == '\r' || (b >= 0x20 && b < 0x7F);
    EXPECT_EQ(out, passes ? in : std::string(dos::Cp437Glyph(static_cast<unsigned char>(b))))
        << "byte " << b;
  }
  EXPECT_EQ(Render("\a\b\t", dos::Charset::kAuto), "\a\b\t");  // program text keeps them
}

// Long runs are tested eight bytes at a time: any byte that is not plain, at any
// place of a long text, must still be drawn, as a one-byte render draws it.
TEST(Charset, RunsOfPlainTextMatchByteByByte) {
  std::mt19937 rng(20261220);
  const char specials[] = {'\0',
                           '\a',
                           '\t',
                           '\n',
                           '\r',
                           0x1B,
                           0x1F,
                           0x7F,
                           static_cast<char>(0x80),
                           static_cast<char>(0x9B),
                           static_cast<char>(0xFF),
                           ' ',
                           '~'};
  for (int round = 0; round < 2000; ++round) {
    std::string text(1 + rng() % 70, 'a');
    for (char& c : text) c = static_cast<char>(0x20 + rng() % 0x5F);
    for (int k = 0; k < 3; ++k) text[rng() % text.size()] = specials[rng() % sizeof specials];
    for (bool file_text : {false, true}) {
      std::string pending, whole, bytewise;
      dos::RenderBytes(text, dos::Charset::kCp437, pending, true, whole, file_text);
      for (char c : text)
        dos::RenderBytes(std::string_view(&c, 1), dos::Charset::kCp437, pending, true, bytewise,
                         file_text);
      ASSERT_EQ(whole, bytewise) << text;
    }
  }
}

// A host name shown in a line: every control byte a glyph, and the cut at a
// character's end, wide characters two columns, combining marks none.
TEST(NameRendering, ControlsAreGlyphsAndTheCutKeepsCharactersWhole) {
  std::string out;
  dos::RenderName("a\nb\a\b\tc\x1b", dos::Charset::kAuto, out);
  EXPECT_EQ(out,
            "a\xe2\x97\x99"
            "b\xe2\x80\xa2\xe2\x97\x98\xe2\x97\x8b"
            "c\xe2\x86\x90");
  struct Case {
    const char* bytes;
    dos::Charset cs;
    size_t columns;
    size_t fits;
  };
  const Case cases[] = {
      {"abcdef", dos::Charset::kAuto, 4, 4},
      {"r\xc3\xa9sum\xc3\xa9", dos::Charset::kAuto, 2, 3},      // r and the whole e-acute
      {"r\xc3\xa9sum\xc3\xa9", dos::Charset::kCp437, 2, 2},     // each byte a glyph
      {"\xe6\x97\xa5\xe6\x9c\xac", dos::Charset::kAuto, 3, 3},  // wide: one fits in 3
      {"e\xcc\x81x", dos::Charset::kAuto, 1, 3},                // e and its combining accent
      {"a\xff\xfe", dos::Charset::kAuto, 2, 2},                 // broken bytes one glyph each
      {"ab", dos::Charset::kAuto, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(dos::FitColumns(c.bytes, c.cs, c.columns), c.fits);
  }
}

}  // namespace
